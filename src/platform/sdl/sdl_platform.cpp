// The SDL backend: written next.

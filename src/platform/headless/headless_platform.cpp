// The headless backend: written next.

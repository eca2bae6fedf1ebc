// The run and seed functions of every target, defined in the *_targets.cpp files.
#pragma once

#include <string>
#include <vector>

#include "common/bytes.h"

namespace hotaru::fuzz {

// Each target pairs a run function, which returns an empty string when its promises hold and
// otherwise text naming the broken one, with a seed function that gives its starting inputs.
std::string RunPicture(ByteView input);
std::vector<Bytes> PictureSeeds();
std::string RunPictureStages(ByteView input);
std::vector<Bytes> PictureStageSeeds();
std::string RunJpeg(ByteView input);
std::vector<Bytes> JpegSeeds();
std::string RunPng(ByteView input);
std::vector<Bytes> PngSeeds();

std::string RunWady(ByteView input);
std::vector<Bytes> WadySeeds();
std::string RunWave(ByteView input);
std::vector<Bytes> WaveSeeds();

std::string RunArchive(ByteView input);
std::vector<Bytes> ArchiveSeeds();

std::string RunScript(ByteView input);
std::vector<Bytes> ScriptSeeds();
std::string RunCalculator(ByteView input);
std::vector<Bytes> CalculatorSeeds();

std::string RunAnimation(ByteView input);
std::vector<Bytes> AnimationSeeds();
std::string RunRollScript(ByteView input);
std::vector<Bytes> RollScriptSeeds();

std::string RunSaveFile(ByteView input);
std::vector<Bytes> SaveFileSeeds();
// Reads one input as both save0.dat and kaiso.dat, so its seeds serve both decoders.
std::string RunGlobalFiles(ByteView input);
std::vector<Bytes> GlobalFilesSeeds();

}  // namespace hotaru::fuzz

#pragma once

#include <string>

#include <CLI/CLI.hpp>

#include "pelk/math/Vec3.h"

namespace pelktool {

// Validators for numeric options that say plainly what is wrong with a value
// instead of letting it through: CLI11 alone would take "nan", "inf", "1e999"
// or a negative count.

// A finite decimal number in [low, high].
CLI::Validator finiteNumber(double low, double high);
// A whole number written in digits, in [low, high].
CLI::Validator wholeNumber(long long low, long long high);
// Three finite numbers "x,y,z", each of magnitude at most `limit`.
CLI::Validator vectorOfThree(double limit);

// Reads "x,y,z" once vectorOfThree has passed it.
pelk::Vec3 readVector(const std::string& text);

}  // namespace pelktool

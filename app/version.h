#pragma once
// The version the program shows about itself.

/// What --version prints and the about dialog shows.
constexpr char kVersionText[] = "Vovazudor Version 1.4";

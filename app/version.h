#pragma once
// Names and numbers the program shows about itself.

/// The application title: the window caption, never with a document name.
constexpr char kApplicationTitle[] = "Vovazudor";
/// What --version prints and the about dialog shows.
constexpr char kVersionText[] = "Vovazudor Version 1.4";
/// Outer size of the main window in pixels.
constexpr int kMainFrameWidth = 800;
constexpr int kMainFrameHeight = 830;

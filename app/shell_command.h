#pragma once
// The commands of the menu and the accelerators, by what they do.

enum class ShellCommand {
    None,
    FastForward,  ///< toggle the fast-forward option
    Gravity,      ///< toggle the gravity option
    Exit,
    KeyHelp,      ///< the controls dialog
    About,
    FileNew,
    FileOpen,
    FileSave,
    NextPane,      ///< there is one pane only: nothing happens
    PreviousPane,
};

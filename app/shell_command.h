#pragma once
// The commands of the menu and the accelerators, by what they do.

enum class ShellCommand {
    None,
    FastForward,  ///< toggle the fast-forward option
    Gravity,      ///< toggle the gravity option
    Record,       ///< start or stop recording the session
    EndReplay,    ///< Escape while a recording plays: the world goes on live
    Exit,
    KeyHelp,      ///< the controls dialog
    About,
    FileNew,
    FileOpen,
    FileSave,
    NextPane,      ///< there is one pane only: nothing happens
    PreviousPane,
};

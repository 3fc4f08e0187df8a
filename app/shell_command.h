#pragma once
// The commands of the menu and the accelerators, by what they do.

enum class ShellCommand {
    None,
    FastForward,  ///< toggle the fast-forward option
    Gravity,      ///< toggle the gravity option
    Record,       ///< start or stop recording the session
    Export,       ///< make a video of the last recording of this session
    EndReplay,    ///< Escape while a recording plays: the world goes on live
    Exit,
    KeyHelp,      ///< the controls dialog
    About,
    FileNew,
    FileOpen,
    FileSave,
    NextPane,      ///< there is one pane only: nothing happens
    PreviousPane,
    Pause,         ///< freeze the world or let it go on (P, Pause)
    Restart,       ///< build the world again as at start, options as they are (Ctrl+R)
    Fullscreen,    ///< the window fills the screen or goes back (F11, Alt+Enter)
    Screenshot,    ///< the next frame as a PNG in the pictures folder (F12)
    ControlsHelp,  ///< the overlay listing every control (F1)
    HostSession,  ///< the dialog for the port, then a network session as host
    JoinSession,  ///< the dialog for the host's address, then a network session as joiner
};

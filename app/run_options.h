#pragma once
// What a window run does besides playing, as the command line gives it.

#include <string>

struct CRunOptions {
    std::string screenshotPath;  ///< --screenshot FILE: save frame screenshotFrame as PNG, then exit
    long screenshotFrame = 60;   ///< --frames N
    std::string dumpStatePath;   ///< --dump-state FILE: world state as JSON at exit, on SIGUSR1 and when a replay ends
    std::string recordPath;      ///< --record FILE: the session written as it goes
    std::string replayPath;      ///< --replay FILE: the recording plays, then the world goes on live
    bool timedemo = false;       ///< --timedemo: the replay runs ungated, every frame drawn, then one line and exit
    bool rawJoystick = false;    ///< --raw-joystick: game pads keep their raw button numbers too
    bool fullscreen = false;     ///< --fullscreen: the window starts filling the screen
};

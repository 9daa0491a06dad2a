#pragma once

#include "mainactions.h"

class BatchController;
class DesktopLinks;
class FileListController;
class PreviewCommand;
class ProfileController;
class ToolWindowCommands;
class WindowCommands;

// The controllers that carry out the main window's commands. The window makes its commands
// before them, so a command looks its controller up when it runs.
struct MainControllers
{
    BatchController *batch = nullptr;
    FileListController *files = nullptr;
    ProfileController *profiles = nullptr;
    ToolWindowCommands *tools = nullptr;
    WindowCommands *window = nullptr;
    DesktopLinks *links = nullptr;
    PreviewCommand *preview = nullptr;
};

// Every command of the main window, for MainActions: name, shortcut, toolbar image, enable rule,
// what it does and its captions. `controllers` must outlive the commands.
QList<MainActions::Command> mainCommands(const MainControllers &controllers, QWidget &window);

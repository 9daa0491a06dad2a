/*
 * Builds the table from which MainActions makes the window's commands: each row joins a name,
 * shortcut, picture number, enabling rule, handler and captions. Nothing runs while the table is
 * built; the handlers keep references and reach their controller only when the command is
 * triggered. Captions are merely marked for translation here and are translated in
 * MainActions::retranslate(), so a language change needs no new table. The names are the keys by
 * which menus, toolbar and buttons find a command, so renaming one here means renaming it there
 * too.
 */
#include "maincommands.h"

#include "batch/batchcontroller.h"
#include "desktoplinks.h"
#include "filelistcontroller.h"
#include "previewcommand.h"
#include "settings/profilecontroller.h"
#include "toolwindowcommands.h"
#include "windowcommands.h"

#include "app/weblinks.h"

#include <QWidget>

namespace {

// A command that calls a controller's member when it runs; the controller is looked up then.
template <typename Controller>
std::function<void()> call(Controller *const &controller, void (Controller::*execute)())
{
    // Captures a reference to the caller's pointer variable, not a copy of the pointer. A
    // controller created or replaced after the table was built is therefore the one that gets
    // called. The parameter is itself a reference, so the capture refers to the original variable
    // and stays valid after this function returns, for as long as that variable exists.
    return [&controller, execute] { (controller->*execute)(); };
}

} // namespace

// Both arguments are held by reference in the handlers, so they must outlive the actions. The
// controller pointers may still be unset while the table is built, but each must be set before one
// of its commands runs. In a row, {} as shortcut means none and -1 means no picture. Only actExit
// is EvenLocked. Rows without a caption, such as actEsc and actExploreDirectory, are skipped by
// retranslate(). QT_TRANSLATE_NOOP3 expands to its own braces with source and comment, so that
// entry stands without an extra pair.
QList<MainActions::Command> mainCommands(const MainControllers &c, QWidget &window)
{
    using Rule = MainActions::Rule;
    // Each of these helpers fixes one controller class, so a row that names a member of another
    // class does not compile. They are local, yet the handlers they return refer to the members of
    // c and not to the helpers, so they remain usable after the return.
    const auto windowCommand = [&c](void (WindowCommands::*execute)()) { return call(c.window, execute); };
    const auto files = [&c](void (FileListController::*execute)()) { return call(c.files, execute); };
    const auto tools = [&c](void (ToolWindowCommands::*execute)()) { return call(c.tools, execute); };
    // The rows built with this helper use Rule::Always: encoder settings can be loaded, saved or
    // reset with an empty file list, though not while the window is locked.
    const auto profiles = [&c](void (ProfileController::*execute)()) { return call(c.profiles, execute); };
    const auto links = [&c](void (DesktopLinks::*execute)()) { return call(c.links, execute); };
    // The inner lambda copies address, because the parameter is gone once the helper returns,
    // while c is again reached by reference. What is stored is a pointer to the WebLinks entry,
    // handed to openPage() when the command runs.
    const auto page = [&c](auto address) { return [&c, address] { c.links->openPage(address); }; };
    // Esc belongs to the window that has the focus: the tool windows close on their own Esc, and
    // a window-wide Esc here would compete with theirs.
    return {
        {"actEsc", Qt::Key_Escape, -1, Rule::Always,
         windowCommand(&WindowCommands::actEscExecute), {}, {}, Qt::WidgetWithChildrenShortcut},
        {"actConvert", Qt::CTRL | Qt::Key_E, -1, Rule::RowChecked,
         [&c] {
             // The order matters: the list gets to settle rows that were already converted before
             // the batch starts, and a false result means that no batch is started. The RowChecked
             // rule only governs whether the command can be triggered; this check comes after
             // that. actSaveBAT shares the rule but goes straight to the batch controller without
             // this step.
             if (c.files->settleConvertedRows())
                 c.batch->convert();
         },
         {QT_TRANSLATE_NOOP("TFormMain", "&Convert checked files")}, {QT_TRANSLATE_NOOP("TFormMain", "CONVERT")}},
        {"actPreview", Qt::Key_F5, -1, Rule::RowSelected,
         [&c] { c.preview->actPreviewExecute(); },
         {QT_TRANSLATE_NOOP("TFormMain", "&Preview selected file...")}, {QT_TRANSLATE_NOOP("TFormMain", "Preview")}},
        {"actMinimizeToTray", Qt::CTRL | Qt::SHIFT | Qt::Key_M, 0, Rule::Always,
         windowCommand(&WindowCommands::actMinimizeToTrayExecute), {QT_TRANSLATE_NOOP("TFormMain", "&Minimize to system tray")}},
        // Quitting during a batch asks first, as closing the window does.
        {"actExit", Qt::CTRL | Qt::Key_Q, -1, Rule::EvenLocked,
         [&window] { window.close(); }, {QT_TRANSLATE_NOOP("TFormMain", "E&xit")}},
        {"actLoadProfile", Qt::CTRL | Qt::Key_P, 3, Rule::Always,
         profiles(&ProfileController::actLoadProfileExecute),
         {QT_TRANSLATE_NOOP("TFormMain", "&Load encoder settings...")}},
        {"actSaveProfile", Qt::CTRL | Qt::Key_S, 4, Rule::Always,
         profiles(&ProfileController::actSaveProfileExecute),
         {QT_TRANSLATE_NOOP("TFormMain", "&Save encoder settings...")}},
        {"actAddFiles", Qt::CTRL | Qt::Key_O, 8, Rule::Always,
         files(&FileListController::actAddFilesExecute),
         {QT_TRANSLATE_NOOP("TFormMain", "&Add files to list...")}, {QT_TRANSLATE_NOOP("TFormMain", "Add files")}},
        {"actRemoveChecked", {}, 7, Rule::RowChecked,
         files(&FileListController::actRemoveCheckedExecute),
         {QT_TRANSLATE_NOOP("TFormMain", "&Remove checked files from list")},
         {QT_TRANSLATE_NOOP("TFormMain", "Remove")}},
        {"actLoadFileList", Qt::CTRL | Qt::SHIFT | Qt::Key_O, 1, Rule::Always,
         files(&FileListController::actLoadFileListExecute), {QT_TRANSLATE_NOOP("TFormMain", "&Load file list...")}},
        {"actSaveFileList", Qt::CTRL | Qt::SHIFT | Qt::Key_S, 2, Rule::Always,
         files(&FileListController::actSaveFileListExecute), {QT_TRANSLATE_NOOP("TFormMain", "&Save file list...")}},
        {"actCheckAll", Qt::CTRL | Qt::Key_A, -1, Rule::AnyRow,
         files(&FileListController::actCheckAllExecute), {QT_TRANSLATE_NOOP("TFormMain", "C&heck all")}},
        {"actInvertSelection", Qt::CTRL | Qt::Key_I, -1, Rule::AnyRow,
         files(&FileListController::actInvertSelectionExecute), {QT_TRANSLATE_NOOP("TFormMain", "&Invert selection")}},
        {"actGoToHomePage", Qt::Key_F1, 9, Rule::Always,
         page(&WebLinks::homePage),
         {QT_TRANSLATE_NOOP("TFormMain", "&Home page")}, QT_TRANSLATE_NOOP3("TFormMain", "Home page", "toolbar")},
        {"actAbout", Qt::CTRL | Qt::SHIFT | Qt::Key_F1, 5, Rule::Always,
         tools(&ToolWindowCommands::actAboutExecute),
         {QT_TRANSLATE_NOOP("TFormMain", "&About...")}, {QT_TRANSLATE_NOOP("TFormMain", "About")}},
        {"actShowOptions", Qt::Key_F12, -1, Rule::Always,
         tools(&ToolWindowCommands::actShowOptionsExecute),
         {QT_TRANSLATE_NOOP("TFormMain", "&Options...")}, {QT_TRANSLATE_NOOP("TFormMain", "Options")}},
        {"actBrowseOutDir", {}, -1, Rule::OutDirBrowsable,
         windowCommand(&WindowCommands::actBrowseOutDirExecute), {QT_TRANSLATE_NOOP("TFormMain", "Browse...")}},
        {"actSaveBAT", {}, 10, Rule::RowChecked,
         [&c] { c.batch->saveScript(c.files->lastDir()); }, {QT_TRANSLATE_NOOP("TFormMain", "Save &script...")}},
        {"actSetDefault", {}, -1, Rule::Always,
         profiles(&ProfileController::actSetDefaultExecute),
         {QT_TRANSLATE_NOOP("TFormMain", "&Default encoder settings")}},
        {"actShowHideMainWindow", {}, -1, Rule::Always, windowCommand(&WindowCommands::actShowHideMainWindowExecute)},
        {"actShowHideFormErrors", Qt::Key_F11, -1, Rule::Always,
         tools(&ToolWindowCommands::actShowHideFormErrorsExecute),
         {QT_TRANSLATE_NOOP("TFormMain", "Show / hide &error log")}},
        {"actShowHideFileInfo", Qt::Key_F10, -1, Rule::RowSelected,
         tools(&ToolWindowCommands::actShowHideFileInfoExecute),
         {QT_TRANSLATE_NOOP("TFormMain", "Show / hide video &file properties")}},
        {"actShowHideBottomPanel", Qt::Key_F9, -1, Rule::Always,
         windowCommand(&WindowCommands::actShowHideBottomPanelExecute), {QT_TRANSLATE_NOOP("TFormMain", "Show / hide &bottom panel")}},
        {"actShowProgressWindow", Qt::Key_F8, -1, Rule::Always,
         tools(&ToolWindowCommands::actShowProgressWindowExecute),
         {QT_TRANSLATE_NOOP("TFormMain", "Show &progress window")}},
        {"actLoadSelectedProfile", {}, -1, Rule::Always,
         profiles(&ProfileController::actLoadSelectedProfileExecute), {QT_TRANSLATE_NOOP("TFormMain", "<- Load")}},
        {"actPSP_Home", {}, -1, Rule::Always,
         page(&WebLinks::pspHome), {QT_TRANSLATE_NOOP("TFormMain", "PSP - &Home page")}},
        {"actPSP_Spec", {}, -1, Rule::Always,
         page(&WebLinks::pspSpec), {QT_TRANSLATE_NOOP("TFormMain", "PSP - &Technical specification")}},
        {"actPSP_UsersGuide", {}, -1, Rule::Always,
         page(&WebLinks::pspUsersGuide), {QT_TRANSLATE_NOOP("TFormMain", "PSP &User's Guide")}},
        {"actPSP_CopyingMusic", {}, -1, Rule::Always,
         page(&WebLinks::pspCopyingMusic), {QT_TRANSLATE_NOOP("TFormMain", "How to copy &music files to PSP?")}},
        {"actPSP_CopyingVideo", {}, -1, Rule::Always,
         page(&WebLinks::pspCopyingVideo), {QT_TRANSLATE_NOOP("TFormMain", "How to copy &video files to PSP?")}},
        {"actShowCmdLine", Qt::Key_F2, -1, Rule::Always,
         windowCommand(&WindowCommands::actShowCmdLineExecute),
         {QT_TRANSLATE_NOOP("TFormMain", "FFmpeg &command-line parameters...")}},
        {"actExploreOutDir", {}, -1, Rule::OutDirExplorable,
         links(&DesktopLinks::actExploreOutDirExecute), {QT_TRANSLATE_NOOP("TFormMain", "Explore...")}},
        {"actExploreDirectory", {}, -1, Rule::RowSelected, links(&DesktopLinks::actExploreDirectoryExecute)},
        {"actRemoveSelected", QKeySequence::Delete, 7, Rule::RowSelected,
         files(&FileListController::actRemoveSelectedExecute),
         {QT_TRANSLATE_NOOP("TFormMain", "Remove s&elected files from list")}},
    };
}

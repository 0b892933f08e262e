#pragma once
// Esegui_Shell_Attendi: start a program and wait for it to end, keeping the
// host's events running.

#include "platform/message_box.h"

#include <QStringList>

#include <filesystem>
#include <string>

class QObject;

namespace tessaro::cloud {

// Window style of the started program. A desktop host shows or hides its
// window; here programs have no window, so the style is accepted and ignored.
enum class WindowStyle { Hidden = 0, NormalFocus = 1, MinimizedFocus = 2, Maximized = 3, NormalNoFocus = 4, MinimizedNoFocus = 6 };

// Starts `path` with `arguments` and returns when it has ended; true when it
// was started. Unless `skipCheck`, `path` must name an existing file; with
// `skipCheck` a bare name is looked up on PATH. A ".sh" file is run by
// /bin/sh (as a batch file is run by its command interpreter), and such a
// script whose command the shell cannot find or run (status 127 or 126)
// counts as not started. The program runs in `workingDirectory` (empty: this
// program's folder); the caller's current directory is never changed.
// `uiObject` (may be null) gets its "enabled" property set false for the run
// and true afterwards. On a failure with `showMessage` set, `messageBox` (not
// owned; null: none) shows "Error starting task." + CR LF + the system's
// description under "Message", with the error icon.
bool Esegui_Shell_Attendi(const std::string& path, const QStringList& arguments, WindowStyle style,
                          bool& showMessage, bool skipCheck, QObject* uiObject,
                          const std::filesystem::path& workingDirectory = {},
                          platform::MessageBox* messageBox = nullptr);

} // namespace tessaro::cloud

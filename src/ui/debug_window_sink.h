#pragma once
// The debug log window as the destination of the frame trace. In a process
// with a GUI (a QApplication), the command layer's trace opens the window on
// its first traced frame and shows it again whenever a frame is traced while
// it is hidden; the window then stays for the life of the process.

namespace tessaro {

class frmDebug;

namespace ui {

// The debug log window, or nullptr before the first traced frame (or without a GUI).
frmDebug* debugWindow();

} // namespace ui
} // namespace tessaro

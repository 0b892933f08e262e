#pragma once
// A QCoreApplication for test programs that need Qt's event loop (real
// controls, or fakes posting on the system clock). Created on first call,
// lives until the program ends.

namespace testkit {

void ensureQtApp();

} // namespace testkit

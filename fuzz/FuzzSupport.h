#pragma once
// Shared by the fuzz harnesses: a private home folder for the process (the
// XDG folders and the temporary folder point into it), the file each input
// is written to, a check that a reader wrote nothing, and the Qt
// application some readers need.
//
// A harness calls init() from LLVMFuzzerInitialize, then for each input
// writeInput(), the reader, and expectNothingWritten(). Any finding ends
// the process (abort), which libFuzzer reports with the input.

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

enum class App { None, Core, Gui, Widgets };

// Makes the private home and, for Core, Gui or Widgets, the application
// object (Gui and Widgets on the offscreen platform). Qt's log messages are dropped; a fatal
// one still ends the process.
void init(App app);

// The private home folder.
const std::string& home();

// Writes the input to <home>/input/<name> and returns the path.
std::string writeInput(const uint8_t* data, size_t size, const std::string& name);

// Takes the present files under the home folder as the reference that
// expectNothingWritten() compares with. init() and writeInput() take it
// themselves; a harness that makes files of its own calls it afterwards.
void rememberFiles();

// Aborts when a file under the home folder other than the last input or
// an allowed one was made, removed or changed since the reference was
// taken.
void expectNothingWritten();

// Handles the pending events and due timers, as the program's event loop
// does between two files (Qt's caches are trimmed on timers, objects
// deleted later are deleted here).
void processEvents();

// A file the reader may write by design (say, a setting it stores).
void allowWrites(const std::string& path);

} // namespace fuzz

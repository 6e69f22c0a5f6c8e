#pragma once
// Every test program of this folder links TestHome.cpp: before main runs
// it points the XDG folders and the temporary folder at a fresh private
// folder, so no test touches the user's own settings, data or caches.

#include <QString>

namespace TestHome {

// The private folder that holds the XDG folders of this test process.
QString root();

} // namespace TestHome

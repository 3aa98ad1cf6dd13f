#pragma once
// Opening a document with the desktop's own viewer for its kind, one
// replaceable service: the real one hands the absolute path to the desktop
// (never to a shell); a test installs a FakeDocumentOpener that records it.
#include <string>
#include <vector>

namespace platform {

// False when the desktop could not open it.
bool OpenDocument(const std::string& absolutePath);

class FakeDocumentOpener {
public:
    FakeDocumentOpener();
    ~FakeDocumentOpener();
    FakeDocumentOpener(const FakeDocumentOpener&) = delete;
    FakeDocumentOpener& operator=(const FakeDocumentOpener&) = delete;

    std::vector<std::string> opened;

private:
    FakeDocumentOpener* previous_;
};

}  // namespace platform

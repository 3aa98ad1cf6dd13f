#pragma once
// Every modal form of the browser (dialog box, password dialog, edit form)
// runs through one replaceable runner, so that a test answers for the user
// instead of waiting on a window.
#include <functional>

class QDialog;

namespace widgets {

// Shows the form modally (the stay-on-top browser stays below it); returns
// its modal result.
using ModalRunner = std::function<int(QDialog& form)>;

int RunModal(QDialog& form);

// Installs a runner; an empty one puts back the one that shows the form.
// Returns the runner it replaces.
ModalRunner SetModalRunner(ModalRunner runner);

// Installs a runner for its lifetime.
class ScopedModalRunner {
public:
    explicit ScopedModalRunner(ModalRunner runner) : previous_(SetModalRunner(std::move(runner))) {}
    ~ScopedModalRunner() { SetModalRunner(std::move(previous_)); }
    ScopedModalRunner(const ScopedModalRunner&) = delete;
    ScopedModalRunner& operator=(const ScopedModalRunner&) = delete;

private:
    ModalRunner previous_;
};

}  // namespace widgets

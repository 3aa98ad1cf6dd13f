#pragma once
// The user-interface component as the viewer manager holds it: the owner of
// the user-interface manager, made by the window layer. The program puts in
// the maker; while there is none the viewer manager makes no component and
// skips the steps that need one.
#include <functional>
#include <memory>

#include "viewer/slots/uPylaxonUserInterface.h"

namespace sources {

class UserInterfaceComponent {
public:
    virtual ~UserInterfaceComponent() = default;
    virtual viewer::TurPylaxonUserInterface* GetManager() = 0;

    using Maker = std::function<std::unique_ptr<UserInterfaceComponent>()>;
    // The maker the viewer managers use; empty by default.
    static Maker& CurrentMaker();
};

// The component while the viewer manager that made it lives; null otherwise.
extern UserInterfaceComponent* UserInterfaseComponent;

}  // namespace sources

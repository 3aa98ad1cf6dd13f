/*
 * Keeps the one maker as a function-local static, built at first use and empty until assigned.
 */
#include "sources/UserInterfaceComponent.h"

namespace sources {

UserInterfaceComponent* UserInterfaseComponent = nullptr;

UserInterfaceComponent::Maker& UserInterfaceComponent::CurrentMaker() {
    static Maker maker;
    return maker;
}

}  // namespace sources

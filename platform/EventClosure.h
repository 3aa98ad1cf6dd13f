#pragma once
// An event closure: an object paired with one of its member functions, kept
// in a plain field of the component that fires it. Firing an unset closure
// does nothing, so a component never has to ask whether anyone listens.
//
//   platform::EventClosure<uint32_t> onChange;
//   onChange.Set<&Element::OnValueChange>(element);
//   onChange(newSize);           // calls element->OnValueChange(newSize)
//   onChange.Clear();            // fires nothing from now on
//   part.onChange.Forward(onChange);  // part's event fires onChange as bound then
//
// Two closures compare equal when they call the same function on the same
// object. The closure owns nothing; the object must outlive its binding.
#include <type_traits>

namespace platform {

namespace detail {
template <typename Method>
struct MemberClass;
template <typename C, typename R, typename... A>
struct MemberClass<R (C::*)(A...)> {
    using type = C;
};
template <typename C, typename R, typename... A>
struct MemberClass<R (C::*)(A...) const> {
    using type = const C;
};
template <typename C, typename R, typename... A>
struct MemberClass<R (C::*)(A...) noexcept> {
    using type = C;
};
template <typename C, typename R, typename... A>
struct MemberClass<R (C::*)(A...) const noexcept> {
    using type = const C;
};
}  // namespace detail

template <typename... Args>
class EventClosure {
public:
    // A plain function with a context pointer, for callers that are not objects.
    using Function = void (*)(void* context, Args... args);

    EventClosure() = default;

    // A closure calling (object->*Method)(args...).
    template <auto Method, typename Object>
    static EventClosure Of(Object* object) {
        EventClosure closure;
        closure.Set<Method>(object);
        return closure;
    }

    template <auto Method, typename Object>
    void Set(Object* object) {
        using Class = typename detail::MemberClass<decltype(Method)>::type;
        Class* target = object;  // adjusts the pointer to the method's class
        object_ = const_cast<void*>(static_cast<const void*>(target));
        thunk_ = &CallMember<Class, Method>;
    }

    void SetFunction(Function function, void* context) {
        object_ = context;
        thunk_ = function;
    }
    // Passes every firing on to `next`, an event of the same kind, as `next`
    // is bound at that moment: a component that only hands an event on
    // binds its part's event to its own instead of keeping a relay method.
    // `next` must outlive this binding.
    void Forward(const EventClosure& next) {
        object_ = const_cast<void*>(static_cast<const void*>(&next));
        thunk_ = &CallNext;
    }

    void Clear() {
        object_ = nullptr;
        thunk_ = nullptr;
    }

    bool IsSet() const { return thunk_ != nullptr; }
    explicit operator bool() const { return IsSet(); }

    // Fires the closure when it is set.
    void operator()(Args... args) const {
        if (thunk_) thunk_(object_, args...);
    }

    friend bool operator==(const EventClosure& a, const EventClosure& b) {
        return a.object_ == b.object_ && a.thunk_ == b.thunk_;
    }

private:
    static void CallNext(void* next, Args... args) { (*static_cast<const EventClosure*>(next))(args...); }
    template <typename Class, auto Method>
    static void CallMember(void* object, Args... args) {
        using Plain = std::remove_const_t<Class>;
        (static_cast<Class*>(static_cast<Plain*>(object))->*Method)(args...);
    }

    void* object_ = nullptr;
    Function thunk_ = nullptr;
};

}  // namespace platform

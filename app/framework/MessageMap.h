// A dispatch table from window messages to member functions, one static table per class.
//
// An entry names a message (or a WM_COMMAND control id and notification) and a handler. The
// handler's shape says how its answer reaches the dialog manager:
//   void f()                     handled; the answer is TRUE
//   bool f()                     false leaves the message to the default handling
//   bool f(WPARAM, LPARAM)       the same, with the message's parameters
//   void f(WPARAM, LPARAM)       handled, with the message's parameters
//   HANDLE-like f()              handled; the answer is the handle (WM_QUERYDRAGICON)
#pragma once

#include <windows.h>

#include <initializer_list>
#include <type_traits>
#include <vector>

namespace folion::framework {

struct Message {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

template <class Owner>
struct MessageEntry {
    UINT message;
    UINT commandId;     // WM_COMMAND entries only
    UINT notification;  // WM_COMMAND entries only
    bool (*call)(Owner& owner, const Message& message, INT_PTR& answer);

    bool Matches(const Message& m) const {
        if (m.message != message) return false;
        if (message != WM_COMMAND) return true;
        return LOWORD(m.wParam) == commandId && HIWORD(m.wParam) == notification;
    }
};

template <class Owner>
class MessageMap {
public:
    MessageMap(std::initializer_list<MessageEntry<Owner>> entries) : m_entries(entries) {}

    // True when an entry took the message; false when there is none, or when its handler left
    // the message to the default handling.
    bool Dispatch(Owner& owner, const Message& message, INT_PTR& answer) const {
        for (const MessageEntry<Owner>& entry : m_entries) {
            if (entry.Matches(message)) return entry.call(owner, message, answer);
        }
        return false;
    }

private:
    std::vector<MessageEntry<Owner>> m_entries;
};

namespace detail {

template <class Member>
struct MemberOwner;
template <class R, class Owner, class... Args>
struct MemberOwner<R (Owner::*)(Args...)> {
    using Type = Owner;
};

template <class R>
bool Answer(R result, INT_PTR& answer) {
    if constexpr (std::is_same_v<R, bool>) {
        answer = result ? TRUE : FALSE;
        return result;
    } else {
        answer = reinterpret_cast<INT_PTR>(result);
        return true;
    }
}

template <auto Handler>
bool Call(typename MemberOwner<decltype(Handler)>::Type& owner,
          [[maybe_unused]] const Message& message, INT_PTR& answer) {
    using Owner = typename MemberOwner<decltype(Handler)>::Type;
    if constexpr (std::is_invocable_v<decltype(Handler), Owner&>) {
        using R = std::invoke_result_t<decltype(Handler), Owner&>;
        if constexpr (std::is_void_v<R>) {
            (owner.*Handler)();
            answer = TRUE;
            return true;
        } else {
            return Answer<R>((owner.*Handler)(), answer);
        }
    } else {
        using R = std::invoke_result_t<decltype(Handler), Owner&, WPARAM, LPARAM>;
        if constexpr (std::is_void_v<R>) {
            (owner.*Handler)(message.wParam, message.lParam);
            answer = TRUE;
            return true;
        } else {
            return Answer<R>((owner.*Handler)(message.wParam, message.lParam), answer);
        }
    }
}

}  // namespace detail

template <auto Handler>
MessageEntry<typename detail::MemberOwner<decltype(Handler)>::Type> OnMessage(UINT message) {
    return {message, 0, 0, &detail::Call<Handler>};
}

template <auto Handler>
MessageEntry<typename detail::MemberOwner<decltype(Handler)>::Type> OnCommand(UINT id,
                                                                              UINT notification) {
    return {WM_COMMAND, id, notification, &detail::Call<Handler>};
}

}  // namespace folion::framework

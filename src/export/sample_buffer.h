#pragma once

#include <QtGlobal>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

// Leaves the elements that a resize adds unset, rather than zeroing them first: they are filled at once
// (received from a host straight into the buffer).
template <class T, class Base = std::allocator<T>> class UnsetAllocator : public Base {
    using Traits = std::allocator_traits<Base>;

public:
    template <class U> struct rebind {
        using other = UnsetAllocator<U, typename Traits::template rebind_alloc<U>>;
    };
    using Base::Base;

    template <class U> void construct(U* where) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(where)) U;
    }
    template <class U, class... Arguments> void construct(U* where, Arguments&&... arguments) {
        Traits::construct(static_cast<Base&>(*this), where, std::forward<Arguments>(arguments)...);
    }
};

// A chunk's samples as they are held until written.
using SampleBuffer = std::vector<qint16, UnsetAllocator<qint16>>;

#pragma once

#include <functional>
#include <utility>

// The setter of a notifying property, written once for every view model:
// the held value is replaced and the change announced only when the new one
// differs, so a binding never wakes for a value it already shows.
//
//     setIfChanged(m_isLoading, loading, this, &IPOViewModel::isLoadingChanged);
//
// Returns whether the value changed, for setters that do more on a change
// (send further signals, refresh a list model). The form without a signal
// only stores and tells.
template <typename Field, typename Value>
bool setIfChanged(Field &field, Value &&value)
{
    if (field == value)
        return false;
    field = std::forward<Value>(value);
    return true;
}

template <typename Field, typename Value, typename Object, typename Signal>
bool setIfChanged(Field &field, Value &&value, Object *object, Signal changed)
{
    if (!setIfChanged(field, std::forward<Value>(value)))
        return false;
    std::invoke(changed, object);
    return true;
}

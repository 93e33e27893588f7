#pragma once
// Sets a variable for a scope and puts the old value back on every way out, also when
// a step throws (a setting switched off for one capture, say).

#include <utility>

template <class T> class TScopedValue {
public:
    TScopedValue(T &target, T value) : Target_(target), Old_(std::exchange(target, std::move(value))) {}
    ~TScopedValue() { Target_ = std::move(Old_); }
    TScopedValue(const TScopedValue &) = delete;
    TScopedValue &operator=(const TScopedValue &) = delete;

private:
    T &Target_;
    T Old_;
};

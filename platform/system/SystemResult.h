#pragma once

#include <utility>

// The outcome of a system service: a value, or the errno value of the failure. The job puts
// that value into its "... error: return code = %ld" texts.
template <typename Value>
struct SystemResult
{
    Value value{};
    int error = 0;

    bool succeeded() const { return error == 0; }

    static SystemResult success(Value value) { return {std::move(value), 0}; }
    static SystemResult failure(int error) { return {Value{}, error}; }
};

// The outcome of a system service that gives nothing back but whether it worked.
template <>
struct SystemResult<void>
{
    int error = 0;

    bool succeeded() const { return error == 0; }

    static SystemResult success() { return {0}; }
    static SystemResult failure(int error) { return {error}; }
};

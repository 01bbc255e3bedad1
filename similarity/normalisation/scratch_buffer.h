#pragma once

#include <array>
#include <cstddef>
#include <memory>

namespace vetak::sim {

// Working memory of a measure: on the stack for texts up to the record
// capacities, from the heap only for longer texts a host passes directly.
template <typename T, std::size_t Inline = 512>
class scratch_buffer {
public:
    explicit scratch_buffer(std::size_t n)
        : data_(n <= Inline ? inline_.data() : (heap_ = std::make_unique<T[]>(n)).get()) {}
    scratch_buffer(const scratch_buffer &) = delete;
    scratch_buffer &operator=(const scratch_buffer &) = delete;

    T *data() noexcept { return data_; }
    const T *data() const noexcept { return data_; }
    T &operator[](std::size_t i) noexcept { return data_[i]; }
    const T &operator[](std::size_t i) const noexcept { return data_[i]; }

private:
    std::array<T, Inline> inline_;
    std::unique_ptr<T[]> heap_;
    T *data_;
};

} // namespace vetak::sim

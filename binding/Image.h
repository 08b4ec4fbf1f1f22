#ifndef BPTSEG_BINDING_IMAGE_H
#define BPTSEG_BINDING_IMAGE_H

#include <cstddef>
#include <vector>

// A row-indexed grid over a row-major buffer with no gap between rows:
// element (r, c) is rows[r][c]. The buffer is either the grid's own `data` or
// a borrowed outside buffer, which the grid never frees and whose owner keeps
// it alive for the grid's lifetime. Grids are never copied.
template <class T>
class Image {
public:
    // An owned grid of width * height elements, all zero. The vector already
    // value-initialises its elements, so `zero` asks for nothing more.
    Image(std::size_t width, std::size_t height, bool zero)
        : width(width), height(height), size(width * height), data(size) {
        (void)zero;
        pointRows(data.data());
    }

    // copy true: an owned copy of the first width * height elements of
    // buffer; copy false: a grid borrowing buffer itself (data stays empty).
    Image(std::size_t width, std::size_t height, T* buffer, bool copy)
        : width(width), height(height), size(width * height) {
        if (copy) {
            data.assign(buffer, buffer + size);
            pointRows(data.data());
        } else {
            pointRows(buffer);
        }
    }

    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    T* operator[](std::size_t r) { return rows[r]; }
    const T* operator[](std::size_t r) const { return rows[r]; }

    std::size_t width;
    std::size_t height;
    std::size_t size;
    std::vector<T*> rows;
    std::vector<T> data;

private:
    void pointRows(T* start) {
        rows.resize(height);
        for (std::size_t r = 0; r < height; ++r) {
            rows[r] = start + r * width;
        }
    }
};

#endif

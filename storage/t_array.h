#ifndef BPTSEG_STORAGE_T_ARRAY_H
#define BPTSEG_STORAGE_T_ARRAY_H

#include <cstddef>
#include <new>
#include <type_traits>

#include "storage/errormsg.h"
#include "storage/memoryerror.h"
#include "storage/runtime/bigblock.h"

// A checked two-dimensional array that owns its memory. Element (x, y) lives in
// m_ppData[x][y]: one stretch of m_sHeight elements per x, so walks with x
// fixed touch contiguous memory. All stretches lie in one block of the
// library's big-block allocator, so that a plane given back is back with the
// system at once instead of staying with the C heap in row-sized pieces. The checked operations
// test allocation first, then the coordinates; getPtr2Array is the unchecked road for hot loops.
template <class T>
class T_Array {
public:
    T_Array() = default;
    ~T_Array() { deallocateArray(); }
    T_Array(const T_Array&) = delete;
    T_Array& operator=(const T_Array&) = delete;

    void allocateArray(short width, short heigth);
    void deallocateArray();

    short getWidth() const { return m_sWidth; }
    short getHeight() const { return m_sHeight; }
    bool isAllocated() const { return m_ppData != nullptr; }

    T* getPtr2Element(short x, short y);
    const T* getCPtr2Element(short x, short y) const;
    void writeElement(short x, short y, const T& element);
    T** getPtr2Array();

private:
    bool inside(short x, short y) const {
        return x >= 0 && x < m_sWidth && y >= 0 && y < m_sHeight;
    }

    short m_sWidth = -1;
    short m_sHeight = -1;
    T** m_ppData = nullptr;
    T* m_pBlock = nullptr;  // every element; m_ppData[x] points into it
};

template <class T>
void T_Array<T>::allocateArray(short width, short heigth) {
    if (width < 0 || heigth < 0) {
        ErrorMsg(
            "T_Array::allocateArray( short int width, short int heigth ) -> Allocation error! "
            "(wrong array dimensions)");
    }
    if (m_ppData != nullptr) {
        ErrorMsg(
            "T_array::allocateArray( short int width, short int heigth ), Array already "
            "allocated!");
    }
    m_sWidth = width;
    m_sHeight = heigth;
    T** table = new (std::nothrow) T*[width];
    if (table == nullptr) {
        MemoryErrorMsg(
            "T_array::allocateArray( short int width, short int heigth ), Memory allocation "
            "error!");
    }
    // The elements of all x in one block, one stretch of m_sHeight per x.
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(heigth);
    T* block = static_cast<T*>(allocateBigBlock(count > 0 ? count * sizeof(T) : 1));
    if (block == nullptr) {
        delete[] table;
        MemoryErrorMsg(
            "T_array::allocateArray( short int width, short int heigth ), Memory allocation "
            "error!");
    }
    // Default initialisation: the pel records zero themselves, scalar
    // elements stay unset until their owner writes them.
    for (std::size_t i = 0; i < count; ++i) {
        new (block + i) T;
    }
    for (short x = 0; x < width; ++x) {
        table[x] = block + static_cast<std::size_t>(x) * static_cast<std::size_t>(heigth);
    }
    m_ppData = table;
    m_pBlock = block;
}

template <class T>
void T_Array<T>::deallocateArray() {
    if (m_ppData == nullptr) {
        return;
    }
    if (!std::is_trivially_destructible<T>::value) {
        const std::size_t count =
            static_cast<std::size_t>(m_sWidth) * static_cast<std::size_t>(m_sHeight);
        for (std::size_t i = 0; i < count; ++i) {
            m_pBlock[i].~T();
        }
    }
    releaseBigBlock(m_pBlock);
    m_pBlock = nullptr;
    delete[] m_ppData;
    m_ppData = nullptr;
}

template <class T>
T* T_Array<T>::getPtr2Element(short x, short y) {
    if (m_ppData == nullptr) {
        ErrorMsg(
            "T_Array::getPtr2Element( short int x, short int y ), Array has NOT been allocated!");
    }
    if (!inside(x, y)) {
        ErrorMsg("T_Array::getPtr2Element( short int x, short int y ), Wrong pixel coordinates!");
    }
    return &m_ppData[x][y];
}

template <class T>
const T* T_Array<T>::getCPtr2Element(short x, short y) const {
    if (m_ppData == nullptr) {
        ErrorMsg(
            "T_Array::getCPtr2Element( short int x, short int y ) const, Array has NOT been "
            "allocated!");
    }
    if (!inside(x, y)) {
        ErrorMsg(
            "T_Array::getCPtr2Element( short int x, short int y ) const, Wrong pixel coordinates!");
    }
    return &m_ppData[x][y];
}

template <class T>
void T_Array<T>::writeElement(short x, short y, const T& element) {
    if (m_ppData == nullptr) {
        ErrorMsg(
            "T_Array::writeElement( short int x, short int y, const T& element ), Array has NOT "
            "been allocated yet!");
    }
    if (!inside(x, y)) {
        ErrorMsg(
            "T_Array::writeElement( short int x, short int y, const T& element ), Wrong pixel "
            "coordinates!");
    }
    m_ppData[x][y] = element;
}

template <class T>
T** T_Array<T>::getPtr2Array() {
    if (m_ppData == nullptr) {
        ErrorMsg("T_Array::getPtr2Array( void ), Array has NOT been allocated!");
    }
    return m_ppData;
}

#endif

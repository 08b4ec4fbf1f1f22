/*
 * Holds a single-plane image whose element type is chosen at run time, and copies images between
 * element types. m_ePrimaryType tells which of the five typed arrays is live; allocateStorage sets
 * it and the getters test it. In a copy, copyFrom reuses or replaces the target plane, copyInto
 * walks it, and readAs fetches each source element and passes it through Convert.
 */
#include "storage/s_imagestorage.h"

#include <cstdint>

namespace {

const char* const kNoPlane = "S_ImageStorage -> this image type has NOT been alocated!";
const char* const kNoType = "S_ColorImage -> primary color plane has NOT been specified!";

// Relies on the type values being contiguous from TYPE_UCHAR to TYPE_DOUBLE; a new type has to
// keep that range unbroken.
bool isType(int type) {
    return type >= TYPE_UCHAR && type <= TYPE_DOUBLE;
}

// Element conversions: integers keep their low bits, reals truncate toward zero
// to a 32-bit integer first; nothing clamps.
template <class To>
struct Convert {
    // Serves float and double targets only, as the integer targets are specialised below. Large
    // integers may round in a float: 16777217 becomes 16777216.
    template <class From>
    static To from(From v) {
        return static_cast<To>(v);
    }
};

template <>
struct Convert<unsigned char> {
    static unsigned char from(unsigned char v) { return v; }
    // Wraps modulo 256: 300 becomes 44 and -1 becomes 255.
    static unsigned char from(short v) { return static_cast<unsigned char>(v & 0xFF); }
    static unsigned char from(int v) { return static_cast<unsigned char>(v & 0xFF); }
    // The cast selects the int overload, so -1.5 goes to -1 and then to 255. The truncated value
    // has to fit in an int, since C++ leaves the cast undefined otherwise.
    static unsigned char from(float v) { return from(static_cast<int>(v)); }
    static unsigned char from(double v) { return from(static_cast<int>(v)); }
};

template <>
struct Convert<short> {
    static short from(unsigned char v) { return v; }
    static short from(short v) { return v; }
    // Keeps the low 16 bits, then reads them as signed: 70000 becomes 4464 and 40000 becomes
    // -25536.
    static short from(int v) { return static_cast<short>(static_cast<std::uint16_t>(v & 0xFFFF)); }
    static short from(float v) { return from(static_cast<int>(v)); }
    static short from(double v) { return from(static_cast<int>(v)); }
};

template <>
struct Convert<int> {
    static int from(unsigned char v) { return v; }
    static int from(short v) { return v; }
    static int from(int v) { return v; }
    static int from(float v) { return static_cast<int>(v); }
    static int from(double v) { return static_cast<int>(v); }
};

}  // namespace

S_ImageStorage::S_ImageStorage(short width, short height, PrimaryType type) {
    allocateStorage(width, height, type);
}

S_ImageStorage::~S_ImageStorage() {
    deallocateStorage();
}

void S_ImageStorage::allocateStorage(short width, short height, PrimaryType type) {
    // Releases whichever plane is live, so that at most one of the five exists after a change of
    // type.
    deallocateStorage();
    m_sWidth = width;
    m_sHeight = height;
    m_ePrimaryType = type;
    switch (static_cast<int>(type)) {
        case TYPE_UCHAR:
            m_ucharArray.allocateArray(width, height);
            break;
        case TYPE_SHORT:
            m_shortArray.allocateArray(width, height);
            break;
        case TYPE_FLOAT:
            m_floatArray.allocateArray(width, height);
            break;
        case TYPE_INT:
            m_intArray.allocateArray(width, height);
            break;
        case TYPE_DOUBLE:
            m_doubleArray.allocateArray(width, height);
            break;
        default:
            ErrorMsg(kNoType);
    }
}

void S_ImageStorage::deallocateStorage() {
    m_ucharArray.deallocateArray();
    m_shortArray.deallocateArray();
    m_floatArray.deallocateArray();
    m_intArray.deallocateArray();
    m_doubleArray.deallocateArray();
    // Negative extents mark the empty storage; T_Array refuses them, so an empty source cannot be
    // used to allocate a copy.
    m_sWidth = -1;
    m_sHeight = -1;
    m_ePrimaryType = TYPE_UNDEFINED;
}

unsigned char** S_ImageStorage::getUCharArray() {
    // The type alone is not enough, because it is set before the plane is allocated. The other
    // getters test the same pair for their own type.
    if (m_ePrimaryType != TYPE_UCHAR || !m_ucharArray.isAllocated())
        ErrorMsg(kNoPlane);
    return m_ucharArray.getPtr2Array();
}

short** S_ImageStorage::getShortArray() {
    if (m_ePrimaryType != TYPE_SHORT || !m_shortArray.isAllocated())
        ErrorMsg(kNoPlane);
    return m_shortArray.getPtr2Array();
}

float** S_ImageStorage::getFloatArray() {
    if (m_ePrimaryType != TYPE_FLOAT || !m_floatArray.isAllocated())
        ErrorMsg(kNoPlane);
    return m_floatArray.getPtr2Array();
}

int** S_ImageStorage::getIntArray() {
    if (m_ePrimaryType != TYPE_INT || !m_intArray.isAllocated())
        ErrorMsg(kNoPlane);
    return m_intArray.getPtr2Array();
}

double** S_ImageStorage::getDoubleArray() {
    if (m_ePrimaryType != TYPE_DOUBLE || !m_doubleArray.isAllocated())
        ErrorMsg(kNoPlane);
    return m_doubleArray.getPtr2Array();
}

// The stored type selects the plane at run time and T selects the target at compile time, which
// together cover all 25 pairs of types. Each read checks allocation and coordinates in the source
// plane.
template <class T>
T S_ImageStorage::readAs(short x, short y) const {
    switch (static_cast<int>(m_ePrimaryType)) {
        case TYPE_UCHAR:
            return Convert<T>::from(*m_ucharArray.getCPtr2Element(x, y));
        case TYPE_SHORT:
            return Convert<T>::from(*m_shortArray.getCPtr2Element(x, y));
        case TYPE_FLOAT:
            return Convert<T>::from(*m_floatArray.getCPtr2Element(x, y));
        case TYPE_INT:
            return Convert<T>::from(*m_intArray.getCPtr2Element(x, y));
        case TYPE_DOUBLE:
            return Convert<T>::from(*m_doubleArray.getCPtr2Element(x, y));
        default:
            ErrorMsg(kNoType);
    }
}

// Writes through the table unchecked, so the table must be this storage's own plane with the
// current extents; copyFrom sees to both. With x in the outer loop the walk stays in contiguous
// memory. An extent of zero copies nothing, and the source's type is then not tested.
template <class T>
void S_ImageStorage::copyInto(const S_ImageStorage* source, T** table) {
    for (short x = 0; x < m_sWidth; ++x) {
        for (short y = 0; y < m_sHeight; ++y) {
            table[x][y] = source->readAs<T>(x, y);
        }
    }
}

void S_ImageStorage::copyFrom(const S_ImageStorage* source, PrimaryType type) {
    // A plane of the same type and extents is overwritten in place, which saves a reallocation and
    // keeps row tables handed out earlier valid.
    const bool keep = m_ePrimaryType == type && isType(type) && m_sWidth == source->m_sWidth &&
                      m_sHeight == source->m_sHeight;
    // getXArray below tells whether the kept plane is really allocated.
    bool planeAllocated = false;
    switch (static_cast<int>(type)) {
        case TYPE_UCHAR:
            planeAllocated = m_ucharArray.isAllocated();
            break;
        case TYPE_SHORT:
            planeAllocated = m_shortArray.isAllocated();
            break;
        case TYPE_FLOAT:
            planeAllocated = m_floatArray.isAllocated();
            break;
        case TYPE_INT:
            planeAllocated = m_intArray.isAllocated();
            break;
        case TYPE_DOUBLE:
            planeAllocated = m_doubleArray.isAllocated();
            break;
        default:
            break;
    }
    if (!(keep && planeAllocated)) {
        // The extents are passed by value, and an invalid type is refused here before any element
        // is read.
        allocateStorage(source->m_sWidth, source->m_sHeight, type);
    }
    switch (static_cast<int>(type)) {
        case TYPE_UCHAR:
            copyInto(source, getUCharArray());
            break;
        case TYPE_SHORT:
            copyInto(source, getShortArray());
            break;
        case TYPE_FLOAT:
            copyInto(source, getFloatArray());
            break;
        case TYPE_INT:
            copyInto(source, getIntArray());
            break;
        // Only TYPE_DOUBLE arrives here: a kept plane has passed isType, and allocateStorage
        // rejects values outside the five types.
        default:
            copyInto(source, getDoubleArray());
            break;
    }
}

#ifndef BPTSEG_STORAGE_S_IMAGESTORAGE_H
#define BPTSEG_STORAGE_S_IMAGESTORAGE_H

#include "storage/t_array.h"

// Element types of S_ImageStorage, compared as plain integers; only 1..5 name a
// type. The fixed underlying type makes every int a valid value of the enumeration.
enum PrimaryType : int {
    TYPE_UNDEFINED = 0,
    TYPE_UCHAR = 1,
    TYPE_SHORT = 2,
    TYPE_FLOAT = 3,
    TYPE_INT = 4,
    TYPE_DOUBLE = 5
};

// A single-plane image of one scalar element type. Elements of a new plane are
// not initialised; the owner writes every element before reading it.
class S_ImageStorage {
public:
    S_ImageStorage() = default;
    S_ImageStorage(short width, short height, PrimaryType type);
    ~S_ImageStorage();
    S_ImageStorage(const S_ImageStorage&) = delete;
    S_ImageStorage& operator=(const S_ImageStorage&) = delete;

    void allocateStorage(short width, short height, PrimaryType type);
    void deallocateStorage();

    short getWidth() const { return m_sWidth; }
    short getHeight() const { return m_sHeight; }
    PrimaryType getPrimaryType() const { return m_ePrimaryType; }

    unsigned char** getUCharArray();
    short** getShortArray();
    float** getFloatArray();
    int** getIntArray();
    double** getDoubleArray();

    void copyFrom(const S_ImageStorage* source, PrimaryType type);

private:
    template <class T>
    void copyInto(const S_ImageStorage* source, T** table);
    template <class T>
    T readAs(short x, short y) const;

    short m_sWidth = -1;
    short m_sHeight = -1;
    PrimaryType m_ePrimaryType = TYPE_UNDEFINED;
    T_Array<unsigned char> m_ucharArray;
    T_Array<short> m_shortArray;
    T_Array<float> m_floatArray;
    T_Array<int> m_intArray;
    T_Array<double> m_doubleArray;
};

#endif

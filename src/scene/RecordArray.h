#pragma once
// Records of a mesh object (faces, vertices) that either own their memory or view them where a
// read file image holds them, at any offset (the records have alignment 1). Opening a project
// leaves an unchanged object's records in the image instead of copying them out (the copy was
// as costly as reading the file); the first write, or anything that may write, copies them
// into memory of their own.
//
// The image is a QByteArray whose data the view shares (reference-counted): it lives as long as
// any array views it, whoever else held it. A copy of a viewing array owns its records, so only
// the objects a read made keep the image alive, and each gives it up at its first change.
// A reference taken through const access holds until the array's first write (as a vector's
// until it grows): the write may free the image it points into.
#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

template <class T> class TRecordArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T &;
    using const_reference = const T &;
    using pointer = T *;
    using const_pointer = const T *;
    using iterator = T *;
    using const_iterator = const T *;

    TRecordArray() = default;
    explicit TRecordArray(size_type n) : FOwn(n) { Sync(); }
    TRecordArray(size_type n, const T &value) : FOwn(n, value) { Sync(); }
    TRecordArray(std::initializer_list<T> records) : FOwn(records) { Sync(); }
    template <class It, class = typename std::iterator_traits<It>::iterator_category>
    TRecordArray(It first, It last) : FOwn(first, last) { Sync(); }
    TRecordArray(const std::vector<T> &records) : FOwn(records) { Sync(); }
    TRecordArray(std::vector<T> &&records) : FOwn(std::move(records)) { Sync(); }

    TRecordArray(const TRecordArray &other) : FOwn(other.begin(), other.end()) { Sync(); }
    TRecordArray(TRecordArray &&other) noexcept { Take(other); }
    TRecordArray &operator=(const TRecordArray &other)
    {
        if (this != &other) assign(other.begin(), other.end());
        return *this;
    }
    TRecordArray &operator=(TRecordArray &&other) noexcept
    {
        if (this != &other) Take(other);
        return *this;
    }
    TRecordArray &operator=(const std::vector<T> &records)
    {
        assign(records.begin(), records.end());
        return *this;
    }
    TRecordArray &operator=(std::vector<T> &&records)
    {
        DropView();
        FOwn = std::move(records);
        Sync();
        return *this;
    }
    TRecordArray &operator=(std::initializer_list<T> records)
    {
        assign(records.begin(), records.end());
        return *this;
    }

    // Views n records at `at` inside `image` when there are some, they lie wholly in it and the
    // image owns its bytes (a view of a raw buffer could outlive it). Records follow texts of
    // any length in a file, so only records of alignment 1 can be viewed wherever they lie.
    // Returns false, changing nothing, otherwise: the caller copies them then.
    bool View(const QByteArray &image, const unsigned char *at, size_type n)
    {
        static_assert(alignof(T) == 1, "viewed records must be readable at any offset");
        QByteArray shared = image; // a reference, not a copy of the bytes
        const auto *first = reinterpret_cast<const unsigned char *>(shared.constData());
        if (n == 0 || !shared.data_ptr().d_ptr() || at < first || at > first + shared.size() ||
            n > size_type(first + shared.size() - at) / sizeof(T))
            return false;
        FOwn = std::vector<T>();
        FImage = std::move(shared);
        FBegin = const_cast<T *>(reinterpret_cast<const T *>(at));
        FSize = n;
        return true;
    }
    // Whether the records are those of a shared image (none of its own memory).
    bool IsView() const { return !FImage.isNull(); }

    size_type size() const { return FSize; }
    bool empty() const { return FSize == 0; }
    size_type capacity() const { return IsView() ? FSize : FOwn.capacity(); }

    const T *data() const { return FBegin; }
    const_iterator begin() const { return FBegin; }
    const_iterator end() const { return FBegin + FSize; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const T &operator[](size_type i) const { return FBegin[i]; }
    const T &at(size_type i) const { return FBegin[Checked(i)]; }
    const T &front() const { return FBegin[0]; }
    const T &back() const { return FBegin[FSize - 1]; }

    // Access that may write: the records become the array's own first.
    T *data() { return Own(), FBegin; }
    iterator begin() { return Own(), FBegin; }
    iterator end() { return Own(), FBegin + FSize; }
    T &operator[](size_type i) { return Own(), FBegin[i]; }
    T &at(size_type i) { return Own(), FBegin[Checked(i)]; }
    T &front() { return Own(), FBegin[0]; }
    T &back() { return Own(), FBegin[FSize - 1]; }

    void clear()
    {
        DropView();
        FOwn.clear();
        Sync();
    }
    void reserve(size_type n) { Own(), FOwn.reserve(n), Sync(); }
    void shrink_to_fit() { Own(), FOwn.shrink_to_fit(), Sync(); }
    void resize(size_type n) { Own(), FOwn.resize(n), Sync(); }
    // A value may be one of this array's viewed records, whose image the copy below can free:
    // each is taken by value first.
    void resize(size_type n, const T &value)
    {
        const T copy = value;
        Own(), FOwn.resize(n, copy), Sync();
    }
    void push_back(const T &value)
    {
        const T copy = value;
        Own(), FOwn.push_back(copy), Sync();
    }
    template <class... A> T &emplace_back(A &&...args)
    {
        const T made(std::forward<A>(args)...);
        Own();
        FOwn.push_back(made);
        Sync();
        return FOwn.back();
    }
    void pop_back() { Own(), FOwn.pop_back(), Sync(); }
    template <class It> void assign(It first, It last)
    {
        // The source may be this array's own view: copy before letting go of the image.
        std::vector<T> records(first, last);
        DropView();
        FOwn = std::move(records);
        Sync();
    }
    void assign(size_type n, const T &value)
    {
        const T copy = value;
        DropView();
        FOwn.assign(n, copy);
        Sync();
    }
    iterator insert(const_iterator at, const T &value)
    {
        const difference_type i = at - FBegin;
        Own();
        const T copy = value; // may be one of the records
        FOwn.insert(FOwn.begin() + i, copy);
        Sync();
        return FBegin + i;
    }
    template <class It> iterator insert(const_iterator at, It first, It last)
    {
        const difference_type i = at - FBegin;
        std::vector<T> records(first, last); // may come from this array
        Own();
        FOwn.insert(FOwn.begin() + i, records.begin(), records.end());
        Sync();
        return FBegin + i;
    }
    iterator erase(const_iterator at) { return erase(at, at + 1); }
    iterator erase(const_iterator first, const_iterator last)
    {
        const difference_type i = first - FBegin, j = last - FBegin;
        Own();
        FOwn.erase(FOwn.begin() + i, FOwn.begin() + j);
        Sync();
        return FBegin + i;
    }
    void swap(TRecordArray &other) noexcept
    {
        TRecordArray t(std::move(other));
        other = std::move(*this);
        *this = std::move(t);
    }
    friend void swap(TRecordArray &a, TRecordArray &b) noexcept { a.swap(b); }

    // The records as a vector of their own.
    std::vector<T> ToVector() const { return std::vector<T>(begin(), end()); }

    friend bool operator==(const TRecordArray &a, const TRecordArray &b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    friend bool operator==(const TRecordArray &a, const std::vector<T> &b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    void Sync()
    {
        FBegin = FOwn.data();
        FSize = FOwn.size();
    }
    void DropView()
    {
        if (IsView()) {
            FImage = QByteArray();
            FBegin = nullptr;
            FSize = 0;
        }
    }
    // Copies viewed records into memory of the array's own.
    void Own()
    {
        if (!IsView()) [[likely]] return;
        FOwn.assign(FBegin, FBegin + FSize);
        FImage = QByteArray();
        Sync();
    }
    void Take(TRecordArray &other) noexcept
    {
        FOwn = std::move(other.FOwn);
        FImage = std::move(other.FImage);
        if (IsView()) {
            FBegin = other.FBegin;
            FSize = other.FSize;
        } else {
            Sync();
        }
        other.FOwn = std::vector<T>();
        other.FImage = QByteArray();
        other.Sync();
    }
    size_type Checked(size_type i) const
    {
        if (i >= FSize) throw std::out_of_range("record index out of range");
        return i;
    }

    std::vector<T> FOwn;
    QByteArray FImage;        // the shared image while viewing, else null
    T *FBegin = nullptr;      // the records: FOwn's or the image's
    size_type FSize = 0;
};

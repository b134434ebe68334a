#pragma once
// The sketcher's circular doubly linked list with a current element. It never copies objects;
// DeleteCur destroys the current object, RemoveCur only unlinks it. A walk is Count steps of
// "use Cur, then Next", which leaves Cur where it started.
template <class T>
class TDRList {
public:
    struct Element {
        T *Data = nullptr;
        Element *Next = nullptr;
        Element *Prev = nullptr;
    };

    TDRList() = default;
    TDRList(const TDRList &) = delete;
    TDRList &operator=(const TDRList &) = delete;
    ~TDRList() { Clear(); }

    int Count = 0;

    Element *CurElement() const { return FCur; }
    T *Cur() const { return FCur ? FCur->Data : nullptr; }
    bool Empty() const { return Count == 0; }

    void Add(T *item)
    {
        auto *e = new Element{item, nullptr, nullptr};
        if (!FCur) {
            e->Next = e->Prev = e;
        } else {
            e->Prev = FCur;
            e->Next = FCur->Next;
            FCur->Next->Prev = e;
            FCur->Next = e;
        }
        FCur = e;
        ++Count;
    }

    bool Next()
    {
        if (!FCur)
            return false;
        FCur = FCur->Next;
        return true;
    }

    bool Prev()
    {
        if (!FCur)
            return false;
        FCur = FCur->Prev;
        return true;
    }

    bool DeleteCur() { return Take(true); }
    bool RemoveCur() { return Take(false); }

    void Clear()
    {
        while (DeleteCur()) {}
    }

    void RemoveAll()
    {
        while (RemoveCur()) {}
    }

    bool Find(const T *item)
    {
        if (!FCur)
            return false;
        Element *start = FCur;
        for (int i = 0; i < Count; ++i) {
            if (FCur->Data == item)
                return true;
            FCur = FCur->Next;
        }
        FCur = start;
        return false;
    }

    bool Contains(const T *item) const
    {
        const Element *e = FCur;
        for (int i = 0; i < Count; ++i, e = e->Next)
            if (e->Data == item)
                return true;
        return false;
    }

    // Calls f(T*) for every element in walk order from Cur; Cur does not move. f must not change
    // this list.
    template <class F>
    void ForEach(F f) const
    {
        const Element *e = FCur;
        for (int i = 0; i < Count; ++i, e = e->Next)
            f(e->Data);
    }

private:
    bool Take(bool destroy)
    {
        if (!FCur)
            return false;
        Element *gone = FCur;
        if (Count == 1) {
            FCur = nullptr;
        } else {
            gone->Prev->Next = gone->Next;
            gone->Next->Prev = gone->Prev;
            FCur = gone->Next;
        }
        --Count;
        T *data = gone->Data;
        delete gone;
        if (destroy)
            delete data;
        return true;
    }

    Element *FCur = nullptr;
};

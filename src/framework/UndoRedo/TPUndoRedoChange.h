#pragma once
// Undo record templates. Each keeps serialized images of an object, made by the object's class
// serializer, and puts the object back from them:
//   TPUndoRedoChange<T>             a change of an object that lives as long as the stack (by pointer)
//   TPUndoRedoIDChange<T>           a change limited to the groups of a change mask (by identifier)
//   TPUndoRedoIDCreate<TOwner, T>   an object its owner created
//   TPUndoRedoIDDestroy<TOwner, T>  an object its owner destroyed
// Requirements:
//   static uint32_t T::Memory(T *, InfoFurniture::TMemoryCursor *, int mode, uint32_t options);
//   static T *T::FindById(uint64_t); uint64_t T::ID() const   (TIdentified<T> gives both)
//   static uint32_t TOwner::MemoryChild(TOwner *, T *, TMemoryCursor *, int mode, uint32_t options);
//   static T *TOwner::CreateChild(TOwner *, uint32_t options);   an empty child, added to the owner
//   static void TOwner::DestroyChild(TOwner *, T *, uint32_t options);
// The serializers store the object's identifier while undo is busy, so a rebuilt object gets
// its former identifier back.
#include "framework/Serialization/InfoMemory.h"
#include "framework/UndoRedo/TCAUndoRedo.h"

#include <QByteArray>
#include <algorithm>

namespace UndoRedo {

namespace Detail {
template <class F> QByteArray Image(F &&memory)
{
    const uint32_t size = memory(nullptr, InfoFurniture::MEMORY_COUNT);
    QByteArray data(static_cast<qsizetype>(size), Qt::Uninitialized);
    InfoFurniture::TMemoryCursor cursor = InfoFurniture::TMemoryCursor::ForWrite(data);
    memory(&cursor, InfoFurniture::MEMORY_WRITE);
    NK_CHECK_TEXT(cursor.AtEnd(), "Written == Counted");
    return data;
}
template <class F> void Restore(const QByteArray &data, F &&memory)
{
    InfoFurniture::TMemoryCursor cursor = InfoFurniture::TMemoryCursor::ForRead(data);
    memory(&cursor, InfoFurniture::MEMORY_READ);
}
inline void PutFirst(std::vector<void *> &objects, void *object)
{
    objects.erase(std::remove(objects.begin(), objects.end(), object), objects.end());
    objects.insert(objects.begin(), object);
}
}

template <class T>
class TPUndoRedoChange : public TCAUndoRedo {
public:
    TPUndoRedoChange(uint32_t kind, T *object, uint32_t options) : FKind(kind), FObject(object), FOptions(options)
    {
        FObjects.push_back(object);
        Data[0] = Snapshot();
        FNum = 1;
    }
    uint32_t Kind() const override { return FKind; }
    void Undo() override { Swap(); }
    void Redo() override { Swap(); }
    bool HoldsImage(int slot) const { return !Data[slot].isNull(); }

private:
    QByteArray Snapshot()
    {
        return Detail::Image([&](InfoFurniture::TMemoryCursor *c, int mode) { return T::Memory(FObject, c, mode, FOptions); });
    }
    void Swap()
    {
        NK_CHECK_TEXT(Data[FNum].isNull(), "!Data[ FNum ]");
        Data[FNum] = Snapshot();
        FNum = 1 - FNum;
        NK_CHECK_TEXT(!Data[FNum].isNull(), "Data[ FNum ]");
        const QByteArray image = std::exchange(Data[FNum], QByteArray());
        Detail::Restore(image, [&](InfoFurniture::TMemoryCursor *c, int mode) { return T::Memory(FObject, c, mode, FOptions); });
    }

    uint32_t FKind;
    T *FObject;
    uint32_t FOptions;
    int FNum = 0;
    QByteArray Data[2];
};

// Records over an object found again by its (full 64-bit) identifier.
template <class T>
class TPUndoRedoID : public TCAUndoRedo {
public:
    uint32_t Kind() const override { return FKind; }
    uint64_t ObjectID() const { return FID; }
    int ImageCount() const { return int(!Data[0].isNull()) + int(!Data[1].isNull()); }

protected:
    TPUndoRedoID(uint32_t kind, T *object, uint32_t options)
        : FKind(kind), FCh(object), FID(object->ID()), FOptions(options)
    {
        FObjects.push_back(object);
    }
    virtual void StoreState()
    {
        Find();
        NK_CHECK_TEXT(Data[FNum].isNull(), "!Data[ FNum ]");
        Data[FNum] = Detail::Image([&](InfoFurniture::TMemoryCursor *c, int mode) { return T::Memory(FCh, c, mode, FOptions); });
        FNum = 1 - FNum;
    }
    virtual void RestoreState()
    {
        Find();
        NK_CHECK_TEXT(!Data[FNum].isNull(), "Data[ FNum ]");
        const QByteArray image = std::exchange(Data[FNum], QByteArray());
        Detail::Restore(image, [&](InfoFurniture::TMemoryCursor *c, int mode) { return T::Memory(FCh, c, mode, FOptions); });
    }

    uint32_t FKind;
    T *FCh;
    uint64_t FID;
    uint32_t FOptions;
    int FNum = 0;
    QByteArray Data[2];

private:
    void Find()
    {
        FCh = T::FindById(FID);
        NK_CHECK_TEXT(FCh != nullptr, "FCh");
        Detail::PutFirst(FObjects, FCh);
    }
};

template <class T>
class TPUndoRedoIDChange : public TPUndoRedoID<T> {
public:
    // `mask` names the groups of T's serializer that the change touches.
    TPUndoRedoIDChange(uint32_t kind, T *object, uint32_t mask) : TPUndoRedoID<T>(kind, object, mask)
    {
        this->StoreState();
    }
    void Undo() override
    {
        this->StoreState();
        this->RestoreState();
    }
    void Redo() override
    {
        this->StoreState();
        this->RestoreState();
    }
};

// The object-and-owner pair that the Create and Destroy records bring back and take away.
template <class TOwner, class T>
class TPUndoRedoIDOwned : public TCAUndoRedo {
public:
    uint32_t Kind() const override { return FKind; }
    bool HoldsImage() const { return !Data.isNull(); }

protected:
    TPUndoRedoIDOwned(uint32_t kind, TOwner *owner, T *object, uint32_t options)
        : FOwner(owner), FOwnerID(owner->ID()), FKind(kind), FObject(object), FID(object->ID()), FOptions(options)
    {
        FObjects.push_back(object);
        FObjects.push_back(owner);
    }
    void Capture()
    {
        Data = Detail::Image(
            [&](InfoFurniture::TMemoryCursor *c, int mode) { return TOwner::MemoryChild(FOwner, FObject, c, mode, FOptions); });
    }
    // Brings the object back from the image.
    void Revive()
    {
        FOwner = TOwner::FindById(FOwnerID);
        if (Data.isNull() || !FOwner || T::FindById(FID)) throw TUndoRecordFailure(this);
        T *child = TOwner::CreateChild(FOwner, FOptions);
        const QByteArray image = std::exchange(Data, QByteArray());
        Detail::Restore(image, [&](InfoFurniture::TMemoryCursor *c, int mode) {
            return TOwner::MemoryChild(FOwner, child, c, mode, FOptions);
        });
        FObject = T::FindById(FID);
        if (!FObject) throw TUndoRecordFailure(this);
    }
    // Images the object and lets the owner destroy it.
    void Remove()
    {
        FOwner = TOwner::FindById(FOwnerID);
        FObject = T::FindById(FID);
        if (!Data.isNull() || !FOwner || !FObject) throw TUndoRecordFailure(this);
        Capture();
        TOwner::DestroyChild(FOwner, FObject, FOptions);
        FObject = nullptr;
        if (T::FindById(FID)) throw TUndoRecordFailure(this);
    }

    TOwner *FOwner;
    uint64_t FOwnerID;
    uint32_t FKind;
    T *FObject;
    uint64_t FID;
    QByteArray Data;
    uint32_t FOptions;
};

template <class TOwner, class T>
class TPUndoRedoIDDestroy : public TPUndoRedoIDOwned<TOwner, T> {
public:
    // Made before the owner destroys the object.
    TPUndoRedoIDDestroy(uint32_t kind, TOwner *owner, T *object, uint32_t options)
        : TPUndoRedoIDOwned<TOwner, T>(kind, owner, object, options)
    {
        this->Capture();
    }
    void Undo() override { this->Revive(); }
    void Redo() override { this->Remove(); }
};

template <class TOwner, class T>
class TPUndoRedoIDCreate : public TPUndoRedoIDOwned<TOwner, T> {
public:
    // Made right after the owner created the object.
    TPUndoRedoIDCreate(uint32_t kind, TOwner *owner, T *object, uint32_t options)
        : TPUndoRedoIDOwned<TOwner, T>(kind, owner, object, options) {}
    void Undo() override { this->Remove(); }
    void Redo() override { this->Revive(); }
};

}

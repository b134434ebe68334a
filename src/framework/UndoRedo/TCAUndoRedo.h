#pragma once
// Undo records and groups. A record restores the state it captured; a group replays its
// records backwards on undo and forwards on redo.
#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace UndoRedo {

class TCAUndoRedo;
class TCStackUndoRedo;

using TUndoHook = std::function<void(TCAUndoRedo *)>;

// Hooks of one record or group, each called with the record or group.
struct TSUREvents {
    TUndoHook BeforeUndo;
    TUndoHook AfterUndo;
    TUndoHook BeforeRedo;
    TUndoHook AfterRedo;
};

class TCAUndoRedo {
public:
    virtual ~TCAUndoRedo() = default;
    virtual uint32_t Kind() const = 0;
    virtual void Undo() = 0;
    virtual void Redo() = 0;

    QString FName;                 // shown in the menus (groups only)
    std::vector<void *> FObjects;  // what the record concerns; not owned
    TSUREvents FEvents;
    TCStackUndoRedo *FStack = nullptr;
};

// A record that cannot undo or redo raises this, naming itself.
class TUndoRecordFailure : public std::exception {
public:
    explicit TUndoRecordFailure(const TCAUndoRedo *record) : FName(record ? record->FName : QString()) {}
    const QString &Name() const { return FName; }
    const char *what() const noexcept override { return "undo record failed"; }

private:
    QString FName;
};

class TCUndoRedos : public TCAUndoRedo {
public:
    ~TCUndoRedos() override { Clear(); }
    uint32_t Kind() const override { return 0; }
    void Undo() override;
    void Redo() override;
    virtual void Add(TCAUndoRedo *record) { FRecords.emplace_back(record); }
    virtual void Clear()
    {
        FRecords.clear();
        FObjects.clear();
    }
    std::size_t Count() const { return FRecords.size(); }
    TCAUndoRedo *Record(std::size_t i) const { return FRecords[i].get(); }
    // The stack's number of the edit this group holds (never reused).
    uint64_t Serial = 0;

private:
    std::vector<std::unique_ptr<TCAUndoRedo>> FRecords;
};

}

#pragma once
// A swap file of restore buffers: each buffer as int32 size and its bytes, in a temporary file
// of the data root's Temp folder. Writing and reading are checked: a failed write leaves the
// caller's buffers alone, a failed read gives nothing rather than garbage.
#include <QByteArray>
#include <QString>
#include <initializer_list>

namespace Regime {

class TSwapFile {
public:
    TSwapFile() = default;
    TSwapFile(const TSwapFile &) = delete;
    TSwapFile &operator=(const TSwapFile &) = delete;
    ~TSwapFile() { Remove(); }

    // True while a swap file holds buffers.
    bool Holds() const { return !FName.isEmpty(); }
    const QString &FileName() const { return FName; }
    // Writes the buffers (replacing earlier content); false, with no file kept, on failure.
    bool Write(std::initializer_list<const QByteArray *> buffers);
    // Reads the buffers back in the same order and deletes the file. False when the file is
    // missing, short or damaged: the buffers are then left empty.
    bool Read(std::initializer_list<QByteArray *> buffers);
    void Remove();

private:
    QString FName;
};

}

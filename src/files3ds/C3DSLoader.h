#pragma once
// Reader of 3D Studio model files (.3ds) into one multi-part object: one part per triangle mesh
// of the file (vertices with the file's Y and Z exchanged, faces with edge visibility, mapping
// coordinates, smoothing groups, per-face material groups) and the file's material table.
//
// The file is not trusted: it must start with the main chunk, every chunk must lie inside its
// parent, every count must fit the bytes present and every face and face index must name an
// existing vertex or face. A file that fails any of this is refused as a whole.
#include "scene/Shkaf.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class C3DSLoader {
public:
    C3DSLoader();
    ~C3DSLoader();
    C3DSLoader(const C3DSLoader &) = delete;
    C3DSLoader &operator=(const C3DSLoader &) = delete;

    // Shows a failure to the user (the caller hands over the scene's message hook); may be empty.
    std::function<void(const QString &)> ShowMessage;

    // 1 after reading; -1 when the file cannot be opened or read, or is damaged. A failure is
    // shown through ShowMessage, its text is kept in ErrorText(), and the result
    // stays as it was. The second argument is not used.
    int Load(const QString &fileName, int unused = 0);
    // Reads a model held in memory. A damaged model throws NkDamagedData and leaves the
    // result as it was.
    void LoadFromBytes(const QByteArray &bytes);

    // The object read (owned by the loader), and its hand-over to a caller.
    shkaf *Result() { return m_pResult.get(); }
    std::unique_ptr<shkaf> TakeResult();
    const QString &ErrorText() const { return m_ErrorText; }

private:
    std::unique_ptr<shkaf> m_pResult;
    QString m_ErrorText;
};

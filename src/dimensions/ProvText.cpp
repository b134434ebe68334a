/*
 * Keeps a tree of named folders holding texts with explanations, and stores it as one
 * length-prefixed binary image. TFolderText edits a single level and reads or writes itself and
 * its subfolders recursively; TProvTextLibrary wraps the root with the file handling. ImageSize,
 * WriteImage and ReadImage must agree on the layout field by field. Damaged and Changed together
 * decide whether Save may replace the file.
 */
#include "dimensions/ProvText.h"

#include "framework/Error.h"
#include "framework/Translate.h"
#include "project/SafeSave.h"

#include <QFile>
#include <algorithm>

namespace Dimensions {

namespace {
constexpr int ProvTextMaxDepth = 64;
// The smallest text pair and folder record: empty fields and zero counts.
constexpr size_t ProvTextPairBytes = 10, ProvTextFolderBytes = 13;
}

// An exact comparison within this folder alone; subfolders are not searched. The index holds until
// the list is next changed.
int TFolderText::FindFolder(const QString &name) const
{
    const auto it = std::find_if(Folders.begin(), Folders.end(), [&](const TFolderText &f) { return f.Name == name; });
    return it == Folders.end() ? -1 : int(it - Folders.begin());
}

// Names are unique among the folders of one level, while the same name may occur deeper in the
// tree.
bool TFolderText::AddFolder(const QString &name)
{
    if (FindFolder(name) >= 0) return false;
    Folders.push_back({name, {}, {}});
    return true;
}

bool TFolderText::RemoveFolder(const QString &name)
{
    const int i = FindFolder(name);
    if (i < 0) return false;
    // The folder goes with all its texts and subfolders.
    Folders.erase(Folders.begin() + i);
    return true;
}

int TFolderText::FindText(const QString &text) const
{
    const auto it = std::find_if(Texts.begin(), Texts.end(), [&](const TName_Text &t) { return t.Text == text; });
    return it == Texts.end() ? -1 : int(it - Texts.begin());
}

bool TFolderText::AddText(const QString &text)
{
    if (FindText(text) >= 0) return false;
    Texts.push_back({text, {}});
    return true;
}

bool TFolderText::RemoveText(const QString &text)
{
    const int i = FindText(text);
    if (i < 0) return false;
    Texts.erase(Texts.begin() + i);
    return true;
}

bool TFolderText::RenameText(const QString &from, const QString &to)
{
    const int i = FindText(from);
    // The new text must be free in this folder. Renaming a text to itself also returns false,
    // since the search finds the text itself.
    if (i < 0 || FindText(to) >= 0) return false;
    Texts[size_t(i)].Text = to;
    return true;
}

bool TFolderText::SetExplanation(const QString &text, const QString &explanation)
{
    const int i = FindText(text);
    if (i < 0) return false;
    Texts[size_t(i)].Explanation = explanation;
    return true;
}

int32_t TFolderText::ImageSize() const
{
    // The 8 bytes are the two 32-bit counts. A nameless folder takes 13 bytes, and one pair of
    // empty strings makes it 23.
    int32_t n = StringStreamSize(Name) + 8;
    for (const TName_Text &t : Texts) n += StringStreamSize(t.Text) + StringStreamSize(t.Explanation);
    for (const TFolderText &f : Folders) n += f.ImageSize();
    return n;
}

// The order is name, text count, pairs, folder count, folders. FileImage sizes its buffer by
// ImageSize, so a field added here must be added there and in ReadImage too.
void TFolderText::WriteImage(TMemoryCursor &c) const
{
    WriteStringField(c, Name);
    PutValue(c, uint32_t(Texts.size()));
    for (const TName_Text &t : Texts) {
        WriteStringField(c, t.Text);
        WriteStringField(c, t.Explanation);
    }
    PutValue(c, uint32_t(Folders.size()));
    for (const TFolderText &f : Folders) f.WriteImage(c);
}

void TFolderText::ReadImage(TMemoryCursor &c, int depth)
{
    // Each level of folders adds one to depth, so a damaged file cannot drive the recursion
    // without limit.
    if (depth > ProvTextMaxDepth) RaiseDamaged("Текст записи размера повреждён.");
    Name = ReadStringField(c);
    const uint32_t t = TakeValue<uint32_t>(c);
    // Checked before the loop, so an absurd count is refused at once: with 25 bytes left at most
    // 25 / 10 = 2 pairs can follow, and a count of 3 is damage.
    if (t > c.Remaining() / ProvTextPairBytes) RaiseDamaged("Текст записи размера повреждён.");
    Texts.clear();
    for (uint32_t i = 0; i < t; ++i) {
        TName_Text text;
        text.Text = ReadStringField(c);
        text.Explanation = ReadStringField(c);
        Texts.push_back(std::move(text));
    }
    const uint32_t f = TakeValue<uint32_t>(c);
    if (f > c.Remaining() / ProvTextFolderBytes) RaiseDamaged("Текст записи размера повреждён.");
    Folders.clear();
    for (uint32_t i = 0; i < f; ++i) {
        TFolderText folder;
        folder.ReadImage(c, depth + 1);
        Folders.push_back(std::move(folder));
    }
}

TProvTextLibrary::TProvTextLibrary() { Root.Name = TranslateText(QStringLiteral("База")); }

bool TProvTextLibrary::Load(const QString &fileName, QString *message)
{
    // The library is emptied first, so every failed load leaves a bare root. A file that cannot be
    // opened returns false without setting Damaged, and a later Save can create it.
    Root = TFolderText{TranslateText(QStringLiteral("База")), {}, {}};
    Damaged = Changed = false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    try {
        TMemoryCursor c = TMemoryCursor::ForRead(bytes);
        const uint32_t n = TakeValue<uint32_t>(c);
        // The leading number counts the bytes after itself: a file of 27 bytes must begin with 23.
        if (n != c.Remaining()) RaiseDamaged("Текст записи размера повреждён.");
        // Read into a local folder, so damage found halfway does not leave a partly filled Root.
        TFolderText root;
        root.ReadImage(c);
        Root = std::move(root);
        return true;
    } catch (const NkError &e) {
        Damaged = true;
        if (message) *message = e.Message();
        return false;
    }
}

QByteArray TProvTextLibrary::FileImage() const
{
    const int32_t n = Root.ImageSize();
    // Four bytes more than the tree's image, for the length in front.
    QByteArray out(n + 4, '\0');
    TMemoryCursor c = TMemoryCursor::ForWrite(out);
    PutValue(c, uint32_t(n));
    Root.WriteImage(c);
    return out;
}

bool TProvTextLibrary::Save(const QString &fileName) const
{
    // After a damaged load the tree is empty, and saving it would wipe the file; that is refused
    // until Changed is set. The edits of TFolderText do not set it themselves.
    if (Damaged && !Changed) return false;
    Project::TSafeFileWriter writer;
    return writer.Write(fileName, FileImage()) == Project::TSafeFileWriter::TResult::Saved;
}

// Tries the plain name, then the numbers 1 to 9, and takes the first free one, so a removed number
// is used again. With all ten taken it returns an empty string and changes nothing.
QString TProvTextLibrary::NewFolder()
{
    const QString base = TranslateText(QStringLiteral("Новая папка"));
    if (Root.AddFolder(base)) {
        Changed = true;
        return base;
    }
    const QString numbered = TranslateText(QStringLiteral("Новая папка "));
    for (int i = 1; i <= 9; ++i)
        if (Root.AddFolder(numbered + QString::number(i))) {
            Changed = true;
            return numbered + QString::number(i);
        }
    return QString();
}

}

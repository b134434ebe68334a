/*
 * Parses a tree of nested chunks held in memory into a shkaf of parts and materials. Load reads
 * the file's bytes and hands them to LoadFromBytes, which runs a TReader over a TSpan of the whole
 * buffer. The reader methods take sub-chunks from a parent span with NextChunk and pass the child
 * span down by value, so a handler cannot move its parent's position; ids that the loops do not
 * name are passed over. Damage found at any depth throws through Damaged. The reader fills a fresh
 * object that replaces m_pResult at the very end, so a failed load leaves the earlier result in
 * place.
 */
#include "files3ds/C3DSLoader.h"

#include "files3ds/Chunks3DS.h"
#include "framework/Cp1251.h"
#include "framework/Error.h"
#include "framework/Paths.h"
#include "framework/Translate.h"

#include <QFile>
#include <algorithm>
#include <cstring>

namespace {

// The first part of the message is translated for the user; `what` is appended in brackets
// untranslated and read as Latin-1, so callers pass plain ASCII literals.
[[noreturn]] void Damaged(const char *what)
{
    throw NkDamagedData(TranslateText(QStringLiteral("Файл модели повреждён !")) + QStringLiteral(" (%1)")
                            .arg(QLatin1String(what)));
}

// A bounded view of one chunk's data: every read checks the bytes left.
class TSpan {
public:
    TSpan(const unsigned char *begin, const unsigned char *end) : m_Pos(begin), m_End(end) {}

    std::size_t Left() const { return static_cast<std::size_t>(m_End - m_Pos); }
    bool Empty() const { return m_Pos == m_End; }
    const unsigned char *Pos() const { return m_Pos; }
    // Compares n with the bytes left instead of forming m_Pos + n, which could already point
    // outside the buffer for a large n.
    void Need(std::size_t n, const char *what) const
    {
        if (n > Left()) Damaged(what);
    }
    void Skip(std::size_t n, const char *what)
    {
        Need(n, what);
        m_Pos += n;
    }
    // Copies the bytes because chunk data has no alignment: a float may start at an odd address.
    // The value is taken in the host's byte order, which must be little-endian as in the file.
    template <class T> T Get(const char *what)
    {
        Need(sizeof(T), what);
        T value;
        std::memcpy(&value, m_Pos, sizeof(T));
        m_Pos += sizeof(T);
        return value;
    }
    // A zero-terminated text that ends inside the span.
    QString Text(const char *what)
    {
        // The search stops at the end of the span, so a text without its zero is refused instead
        // of running into the next chunk.
        const auto *zero = static_cast<const unsigned char *>(std::memchr(m_Pos, 0, Left()));
        if (!zero) Damaged(what);
        QString text = Cp1251::ToString(reinterpret_cast<const char *>(m_Pos), zero - m_Pos);
        m_Pos = zero + 1;
        return text;
    }
    // The next sub-chunk: its id and its data as a span; false at the end of this span.
    bool NextChunk(uint16_t &id, TSpan &data)
    {
        // An exactly used-up span is the normal end of a level; 1 to 5 leftover bytes cannot hold
        // a header and count as damage.
        if (Empty()) return false;
        if (Left() < Chunk3DS::HeaderSize) Damaged("chunk header cut off");
        std::memcpy(&id, m_Pos, 2);
        uint32_t length;
        std::memcpy(&length, m_Pos + 2, 4);
        // A chunk of length 0 ends the level, as every writer of the format expects.
        if (length == 0) {
            m_Pos = m_End;
            return false;
        }
        // The length includes the 6 header bytes: a chunk of length 10 carries 4 bytes of data,
        // and one of length 6 gives an empty span.
        if (length < Chunk3DS::HeaderSize || length > Left()) Damaged("chunk longer than its parent");
        data = TSpan(m_Pos + Chunk3DS::HeaderSize, m_Pos + length);
        // The parent steps over the whole chunk whatever the handler reads of it, so unread data
        // at a chunk's end does no harm.
        m_Pos += length;
        return true;
    }

private:
    // m_Pos moves forward and stops at m_End at the latest; Left() relies on this, as a negative
    // difference would turn into a huge unsigned count.
    const unsigned char *m_Pos;
    const unsigned char *m_End;
};

// Fills the object it is given by reference, which must outlive the reader. Parts and materials
// are appended in the order their chunks come in.
class TReader {
public:
    explicit TReader(shkaf &out) : m_Out(out) {}

    void ReadFile(TSpan file)
    {
        uint16_t id;
        TSpan main(nullptr, nullptr);
        // Tested ahead of NextChunk so that a file too short for a header is reported as having no
        // main chunk rather than a cut-off one.
        if (file.Left() < Chunk3DS::HeaderSize) Damaged("no main chunk");
        if (!file.NextChunk(id, main) || id != Chunk3DS::Main) Damaged("no main chunk");
        // Bytes after the main chunk are not looked at. Should several editor chunks occur, each
        // adds its parts and materials.
        for (TSpan data(nullptr, nullptr); main.NextChunk(id, data);)
            if (id == Chunk3DS::Editor) ReadEditor(data);
    }

private:
    void ReadEditor(TSpan editor)
    {
        uint16_t id;
        for (TSpan data(nullptr, nullptr); editor.NextChunk(id, data);) {
            if (id == Chunk3DS::NamedObject) ReadNamedObject(data);
            else if (id == Chunk3DS::MaterialEntry) ReadMaterial(data);
        }
    }

    void ReadNamedObject(TSpan object)
    {
        // The name stands before the sub-chunks without a header of its own, so it must be taken
        // first for NextChunk to land on a header.
        const QString name = object.Text("object name");
        uint16_t id;
        for (TSpan data(nullptr, nullptr); object.NextChunk(id, data);) {
            // An object without a mesh gives no part; one with two meshes gives two parts of the
            // same name.
            if (id != Chunk3DS::TriangleMesh) continue;
            Obj part;
            part.name = name;
            ReadMesh(data, part);
            CheckPart(part);
            m_Out.parts.push_back(std::move(part));
        }
    }

    // Chunks are handled in file order, and the order matters for mapping: ReadMapping writes into
    // vertices that a vertex list has already created.
    void ReadMesh(TSpan mesh, Obj &part)
    {
        uint16_t id;
        for (TSpan data(nullptr, nullptr); mesh.NextChunk(id, data);) {
            switch (id) {
            case Chunk3DS::VertexList: ReadVertices(data, part); break;
            case Chunk3DS::FaceList: ReadFaces(data, part); break;
            case Chunk3DS::MappingCoords: ReadMapping(data, part); break;
            default: break;
            }
        }
    }

    static void ReadVertices(TSpan data, Obj &part)
    {
        const uint16_t n = data.Get<uint16_t>("vertex count");
        // Covers the whole list at once, 12 bytes per vertex, which lets the loop below copy
        // through a bare pointer without further checks.
        data.Need(std::size_t(n) * 12, "vertex list shorter than its count");
        // A second vertex list replaces the first; the mapping coordinates read so far stay.
        part.vertices.resize(n);
        const unsigned char *p = data.Pos();
        for (ObjVertex &v : part.vertices) {
            float xyz[3];
            std::memcpy(xyz, p, 12);
            p += 12;
            v.x = xyz[0];
            v.y = xyz[2];  // the file's Z-up world becomes the engine's Y-up world
            v.z = xyz[1];
        }
    }

    void ReadFaces(TSpan data, Obj &part)
    {
        const uint16_t n = data.Get<uint16_t>("face count");
        data.Need(std::size_t(n) * 8, "face list shorter than its count");
        part.faces.assign(n, ObjFace{});
        // Material and smoothing groups belong to the face list they come with: a later list
        // does not inherit the groups of an earlier one.
        part.materials.Clear();
        part.smoothingGroups.reset();
        // Edge visibility sits in the low three bits of the fourth word: bit 2 for AB, bit 1 for
        // BC, bit 0 for CA. A word of 6 (binary 110) shows AB and BC and hides CA. The whole word
        // is also kept in extra[0].
        for (ObjFace &f : part.faces) {
            uint16_t w[4];
            std::memcpy(w, data.Pos(), 8);
            data.Skip(8, "face");
            f.a = w[0];
            f.b = w[1];
            f.c = w[2];
            f.extra[0] = w[3];
            f.visibleAB = (w[3] >> 2) & 1;
            f.visibleBC = (w[3] >> 1) & 1;
            f.visibleCA = w[3] & 1;
        }
        uint16_t id;
        // The face records have been skipped, so the span now starts at the sub-chunks nested
        // behind them. Both handlers depend on part.faces being filled already.
        for (TSpan sub(nullptr, nullptr); data.NextChunk(id, sub);) {
            if (id == Chunk3DS::FaceMaterial) ReadFaceMaterial(sub, part);
            else if (id == Chunk3DS::SmoothGroups) ReadSmoothing(sub, part);
        }
    }

    static void ReadFaceMaterial(TSpan data, Obj &part)
    {
        fmat group;
        group.name = data.Text("material group name");
        const uint16_t n = data.Get<uint16_t>("material group count");
        data.Need(std::size_t(n) * 2, "material group shorter than its count");
        group.indices.resize(n);
        for (int32_t &index : group.indices) {
            // Widened from an unsigned 16-bit value, so the index cannot be negative and the upper
            // bound is the one to test.
            index = data.Get<uint16_t>("material group face");
            if (index >= part.FaceCount()) Damaged("material group names a missing face");
        }
        part.materials.Add(std::move(group));
    }

    static void ReadSmoothing(TSpan data, Obj &part)
    {
        // Without faces there is nothing to match, so smoothingGroups stays unset.
        if (part.faces.empty()) return;
        // One 32-bit value per face, with no count of its own: the face list gives the number, so
        // 10 faces need 40 bytes. Surplus bytes are ignored.
        data.Need(part.faces.size() * 4, "smoothing groups shorter than the face list");
        std::vector<int32_t> groups(part.faces.size());
        std::memcpy(groups.data(), data.Pos(), groups.size() * 4);
        part.smoothingGroups = std::move(groups);
    }

    static void ReadMapping(TSpan data, Obj &part)
    {
        const uint16_t n = data.Get<uint16_t>("mapping count");
        // Refuses a non-zero count that comes before the vertex list, when the part still has no
        // vertices. Fewer coordinates than vertices are accepted, and the remaining vertices keep
        // their u and v.
        if (n > part.vertices.size()) Damaged("more mapping coordinates than vertices");
        data.Need(std::size_t(n) * 8, "mapping list shorter than its count");
        const unsigned char *p = data.Pos();
        for (uint16_t i = 0; i < n; ++i, p += 8) {
            std::memcpy(&part.vertices[i].u, p, 4);
            std::memcpy(&part.vertices[i].v, p + 4, 4);
        }
    }

    // Faces must name vertices of their own part, and groups faces of it, whatever order the
    // chunks came in.
    static void CheckPart(const Obj &part)
    {
        // Runs after all chunks of the mesh, because a later vertex list can shrink the part: a
        // face naming vertex 3 is valid with 4 vertices but not once a list of 3 has replaced
        // them.
        const int32_t n = part.VertexCount();
        for (const ObjFace &f : part.faces)
            if (f.a >= n || f.b >= n || f.c >= n) Damaged("face names a missing vertex");
        for (int32_t g = 0; g < part.MaterialCount(); ++g)
            for (int32_t index : part.materials[g].indices)
                if (index < 0 || index >= part.FaceCount()) Damaged("material group names a missing face");
        if (part.smoothingGroups && part.smoothingGroups->size() != part.faces.size())
            Damaged("smoothing groups do not fit the face list");
    }

    // Within `colours`, diffuse takes bytes 3 to 5, specular 6 to 8, shininess byte 9 and
    // transparency byte 10. Bytes 0 to 2 are not set here. A property without its chunk keeps the
    // value MaterialStruct starts with.
    void ReadMaterial(TSpan entry)
    {
        MaterialStruct material;
        uint16_t id;
        for (TSpan data(nullptr, nullptr); entry.NextChunk(id, data);) {
            switch (id) {
            case Chunk3DS::MaterialName: material.name = data.Text("material name"); break;
            case Chunk3DS::DiffuseColour: ReadColour(data, &material.colours[3]); break;
            case Chunk3DS::SpecularColour: ReadColour(data, &material.colours[6]); break;
            case Chunk3DS::Shininess: material.colours[9] = ReadPercent(data); break;
            case Chunk3DS::Transparency: material.colours[10] = ReadPercent(data); break;
            case Chunk3DS::TextureMap1: ReadMap(data, material); break;
            default: break;
            }
        }
        m_Out.materials.push_back(std::move(material));
    }

    // A float of the file in 0..1 scaled to a byte; outside values are clamped, NaN counts as 0.
    static uint8_t UnitToByte(float f, float scale)
    {
        // Clamped before the cast, since converting a float outside the byte's range is undefined.
        // Adding 0.5 rounds: 0.5 at scale 255 becomes 127.5 + 0.5 = 128. NaN fails f >= 0 and
        // takes the last branch.
        const float unit = f >= 0 ? (f <= 1 ? f : 1.0f) : 0.0f;
        return static_cast<uint8_t>(unit * scale + 0.5f);
    }

    // The first sub-chunk holds the colour, as 24-bit bytes or as floats in 0..1.
    static void ReadColour(TSpan data, uint8_t *rgb)
    {
        uint16_t id;
        TSpan colour(nullptr, nullptr);
        // An empty colour chunk leaves the three bytes as they were.
        if (!data.NextChunk(id, colour)) return;
        if (id == Chunk3DS::ColourFloat || id == Chunk3DS::LinearColourFloat) {
            for (int k = 0; k < 3; ++k) {
                rgb[k] = UnitToByte(colour.Get<float>("colour"), 255);
            }
            return;
        }
        for (int k = 0; k < 3; ++k) rgb[k] = colour.Get<uint8_t>("colour");
    }

    // The first sub-chunk holds a percentage, as a 16-bit integer or as a float in 0..1.
    static uint8_t ReadPercent(TSpan data)
    {
        uint16_t id;
        TSpan value(nullptr, nullptr);
        if (!data.NextChunk(id, value)) return 0;
        if (id == Chunk3DS::PercentFloat) {
            return UnitToByte(value.Get<float>("percentage"), 100);
        }
        // An id other than PercentFloat is read as the integer form, which is not scaled: 50 stays
        // 50.
        return static_cast<uint8_t>(value.Get<uint16_t>("percentage") & 0xFF);
    }

    static void ReadMap(TSpan map, MaterialStruct &material)
    {
        uint16_t id;
        // With several file names in one map chunk the last one stays.
        for (TSpan data(nullptr, nullptr); map.NextChunk(id, data);)
            if (id == Chunk3DS::MapFileName) material.textureName = data.Text("map file name");
    }

    shkaf &m_Out;
};

}

C3DSLoader::C3DSLoader() : m_pResult(std::make_unique<shkaf>()) {}
C3DSLoader::~C3DSLoader() = default;

std::unique_ptr<shkaf> C3DSLoader::TakeResult()
{
    // The loader holds an object at all times, so Result() gives an empty one after the hand-over
    // and not null.
    auto result = std::move(m_pResult);
    m_pResult = std::make_unique<shkaf>();
    return result;
}

void C3DSLoader::LoadFromBytes(const QByteArray &bytes)
{
    const auto *begin = reinterpret_cast<const unsigned char *>(bytes.constData());
    auto read = std::make_unique<shkaf>();
    TReader(*read).ReadFile(TSpan(begin, begin + bytes.size()));
    // Replaces the earlier object and destroys it, so pointers got from Result() before a
    // successful load must not be used afterwards.
    m_pResult = std::move(read);
}

int C3DSLoader::Load(const QString &fileName, int)
{
    m_ErrorText.clear();
    QFile file;
    try {
        // Only a regular file: a FIFO would block the load, a device flood it.
        if (!Paths::OpenRegularFile(file, fileName))
            throw NkError(TranslateText(QStringLiteral("Не найден файл модели !")));
        const QByteArray bytes = file.readAll();
        // readAll returns what it got before an error, so the error state has to be asked for
        // separately.
        if (file.error() != QFileDevice::NoError)
            throw NkError(TranslateText(QStringLiteral("Ошибка чтения файла модели !")));
        LoadFromBytes(bytes);
        return 1;
    } catch (const NkError &error) {
        // Exceptions not derived from NkError, such as std::bad_alloc, pass on to the caller.
        m_ErrorText = error.Message() + QStringLiteral("\n") + fileName;
        if (ShowMessage) ShowMessage(m_ErrorText);
        return -1;
    }
}

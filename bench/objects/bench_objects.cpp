// The objects catalogue at size: 10,000 products with pictures in 500 folders. Opening the
// catalogue and reading the pictures of a 200-product folder (what the browser shows), beside a
// plain sqlite3 read of the same rows and blobs; and inserting a 20,000-triangle product into a
// 500-object scene, beside a plain 3DS read of the same model. Goals: the browser's part under
// 200 ms, the insertion under 50 ms, each beside its ratio to the plain read.
#include "../include/Goal.h"
#include "files3ds/C3DSLoader.h"
#include "files3ds/Writer3DS.h"
#include "objects/ObjectDatabases.h"
#include "objects/ProductModel.h"
#include "objects/ProductShapes.h"
#include "scene/FurnitureBrush.h"
#include "scene/FurnitureTree.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>

using namespace Objects;
using Clock = std::chrono::steady_clock;

namespace {
// The last run's figures, for the goals printed once the run is over.
double gBrowserMs = 0, gInsertMs = 0;

// Folder 1 gets the first kShown products. PlainBrowserRead has that folder's number written into
// its SQL, so the two must change together.
constexpr int kFolders = 500, kProducts = 10000, kShown = 200;

// A box split into a grid of faces: about `triangles` triangles in one part.
shkaf DenseObject(int triangles)
{
    shkaf object;
    // A box counts as 12 triangles, so 20,000 gives 1,666 boxes and 19,992 triangles. The lower
    // limit of 1 makes sure there is a first part to merge into.
    const int cells = std::max(1, triangles / 12);
    const float step = 1.0f / float(cells);
    for (int i = 0; i < cells; ++i)
        AddBox(object, {i * step, 0, 0}, {(i + 1) * step, 0.5f, 0.6f}, QStringLiteral("Корпус"), QStringLiteral("Бук"));
    // One part: merge the boxes' parts.
    shkaf merged;
    Obj all = object.parts.front();
    for (std::size_t p = 1; p < object.parts.size(); ++p) {
        const Obj &part = object.parts[p];
        // The base is taken before the part's vertices are appended, because its faces count from
        // the part's own first vertex. With 24 vertices already present, corner 3 becomes 27.
        const int32_t base = all.VertexCount();
        for (const ObjVertex &v : part.vertices) all.vertices.push_back(v);
        for (ObjFace f : part.faces) {
            f.a += base, f.b += base, f.c += base;
            // The face count is read before the face is appended, so it equals the index the new
            // face is about to get. Swapping the two lines would shift every entry by one. All
            // faces can join the first material because all the boxes were made with the same one.
            all.materials[0].indices.push_back(all.FaceCount());
            all.faces.push_back(f);
        }
    }
    merged.parts.push_back(all);
    merged.ApplyMaterialNames();
    return merged;
}

// The temporary directory is deleted with this object, so the database and the 3DS file last as
// long as the fixture does.
struct TFixture {
    QTemporaryDir Dir;
    int32_t ShownFolder = 0;
    int32_t DenseProduct = 0;
    QString Model3DS;
};

// Fills the directory on the first call and returns the same object afterwards. The benchmarks
// call it before their loops, so the thousands of inserts are never measured.
TFixture &Fixture()
{
    static TFixture f;
    static bool made = false;
    if (made) return f;
    made = true;
    TObjectDatabases db(f.Dir.path());
    db.Open();
    QImage picture(110, 110, QImage::Format_RGB32);
    picture.fill(Qt::lightGray);
    QByteArray png;
    {
        // The inner block ends the buffer's life before png is used, so the bytes are complete by
        // then. The picture is encoded once, and every ordinary product stores the same bytes.
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        picture.save(&b, "PNG");
    }
    CFurnitureTree small;
    shkaf box;
    AddBox(box, {0, 0, 0}, {0.6f, 0.85f, 0.56f}, QStringLiteral("Корпус"), QStringLiteral("Бук"));
    small.UpdateNodeBounds(small.AddData(new CFurnitureBrush(box)));
    const QByteArray smallStream = WriteModelStream(&small);
    TDbConnection &c = *db.ObjectsConnection;
    // One transaction holds all 10,500 inserts. Without it SQLite would commit each row by itself
    // and wait for the disk each time.
    c.Begin();
    for (int i = 1; i <= kFolders; ++i)
        c.Exec(QStringLiteral("INSERT INTO catalogues (Catalogue_id, Parent_id, Catalogue_name, Catalogue_type, Priority, RowProperties) "
                              "VALUES (?, 0, ?, 0, 0, 0)"),
               {i, QStringLiteral("Папка %1").arg(i)});
    // Products 1 to 200 go to folder 1. After that, i = 201 gives 2 + 201 % 499 = 203, and since
    // the remainder runs from 0 to 498, the other 9,800 products fall into folders 2 to 500.
    for (int i = 1; i <= kProducts; ++i) {
        // Folder 1 holds the 200 shown products; the rest spread over the others.
        const int folder = i <= kShown ? 1 : 2 + (i % (kFolders - 1));
        c.Exec(QStringLiteral("INSERT INTO products (Catalogue_id, Product_name, Article, Price, Color, D3D_Model, FormatVersion, "
                              "Product_picture, Priority, RowProperties) VALUES (?, ?, ?, 100, '0', ?, 6, ?, 0, 0)"),
               {folder, QStringLiteral("Изделие %1").arg(i), QStringLiteral("A%1").arg(i), smallStream, png});
    }
    c.Commit();
    f.ShownFolder = 1;
    // The dense product.
    const shkaf dense = DenseObject(20000);
    CFurnitureTree denseTree;
    denseTree.UpdateNodeBounds(denseTree.AddData(new CFurnitureBrush(dense)));
    // The dense product goes into folder 2 and has no picture, so the shown folder keeps exactly
    // 200 products.
    c.Exec(QStringLiteral("INSERT INTO products (Catalogue_id, Product_name, Article, Price, Color, D3D_Model, FormatVersion, Priority, "
                          "RowProperties) VALUES (2, 'dense', 'D', 1, '0', ?, 6, 0, 0)"),
           {WriteModelStream(&denseTree)});
    // The dense row was inserted last, so the highest id is its key.
    QSqlQuery q = c.Exec(QStringLiteral("SELECT max(Product_id) FROM products"));
    // A Qt query stands before its first row until next is called.
    q.next();
    f.DenseProduct = q.value(0).toInt();
    f.Model3DS = f.Dir.path() + QStringLiteral("/dense.3ds");
    // The 3DS file is written from the same merged object as the database product, so both readers
    // in BM_InsertDenseProduct load the same shape.
    Save3DS(dense, f.Model3DS);
    return f;
}

// Every column of the rows and the shown folder's pictures, decoded.
std::size_t PlainBrowserRead(const QString &file)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // The sum is returned to the caller, which passes it to DoNotOptimize, so the reads can't be
    // optimized away.
    std::size_t sum = 0;
    for (const char *sql : {"SELECT * FROM catalogues", "SELECT * FROM products"}) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) sum += std::size_t(sqlite3_column_int(st, 0)) + std::size_t(sqlite3_column_bytes(st, 1));
        sqlite3_finalize(st);
    }
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT Product_picture FROM products WHERE Catalogue_id = 1", -1, &st, nullptr);
    // The blob pointer holds only until the next step or finalize, so each picture is decoded
    // within its own pass.
    while (sqlite3_step(st) == SQLITE_ROW) {
        QImage image;
        image.loadFromData(static_cast<const uchar *>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
        sum += std::size_t(image.width());
    }
    // The statement must be finalized before the connection is closed; with one still open,
    // sqlite3_close refuses and the connection remains.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return sum;
}

// Each pass runs our reading and the plain one in turn, with a clock of its own for each. The time
// the library reports covers both together, so the figures to read are the counters.
void BM_OpenAndShowFolder(benchmark::State &state)
{
    TFixture &f = Fixture();
    double ours = 0, plain = 0, opening = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        {
            // A new database object on every pass makes the opening part of the measurement. The
            // inner block destroys it before the plain read starts, and our time is taken before
            // that, so closing counts for neither.
            TObjectDatabases db(f.Dir.path());
            db.Open();
            opening += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            int shown = 0;
            for (TDBRowObjectProduct *p : db.DBTableObjectProducts->Rows)
                if (p->ParentIndex == f.ShownFolder) {
                    QImage picture;
                    p->GetPreview(picture);
                    // An image that failed to decode has width 0 and isn't counted, so the check
                    // below also catches broken pictures and not just absent rows.
                    shown += picture.width() > 0;
                }
            if (shown != kShown) state.SkipWithError("pictures lost");
            ours += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        }
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(PlainBrowserRead(f.Dir.path() + QStringLiteral("/Objects.sqlite")));
        plain += std::chrono::duration<double, std::milli>(Clock::now() - t1).count();
    }
    // The sums are divided by the number of passes to give means. The ratio can use the sums
    // directly, as the divisor would cancel out.
    const double n = double(state.iterations());
    state.counters["browser_ms"] = ours / n;
    state.counters["open_ms"] = opening / n;
    state.counters["plain_ms"] = plain / n;
    state.counters["ratio"] = plain > 0 ? ours / plain : 0;
    gBrowserMs = ours / n;
}
BENCHMARK(BM_OpenAndShowFolder)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_InsertDenseProduct(benchmark::State &state)
{
    TFixture &f = Fixture();
    TObjectDatabases db(f.Dir.path());
    db.Open();
    TDBRowObjectProduct *dense = db.DBTableObjectProducts->FindByKey(f.DenseProduct);
    TDBRowObjectProduct *small = db.DBTableObjectProducts->At(0);
    CFurnitureTree scene;
    // The scene is filled with 500 small products before the loop, so the insertion is measured at
    // that size without paying for the filling.
    for (int i = 0; i < 500; ++i) InsertToScene(*small, &scene, 0);
    double ours = 0, plain = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const int index = InsertToScene(*dense, &scene, 0);
        ours += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (index < 0) state.SkipWithError("not inserted");
        // The new object is taken out again after our clock has been read. Every pass therefore
        // starts with 500 objects, and the removal isn't counted. The index is turned into a node
        // first, as removal goes by key.
        scene.RemoveWithInfoAndMeshes(TopLevelNode(&scene, index)->GetKey());
        const auto t1 = Clock::now();
        // A new loader on each pass reads the whole file again, so nothing carries over from the
        // pass before.
        C3DSLoader loader;
        benchmark::DoNotOptimize(loader.Load(f.Model3DS));
        plain += std::chrono::duration<double, std::milli>(Clock::now() - t1).count();
    }
    const double n = double(state.iterations());
    state.counters["insert_ms"] = ours / n;
    state.counters["plain_3ds_ms"] = plain / n;
    state.counters["ratio"] = plain > 0 ? ours / plain : 0;
    gInsertMs = ours / n;
}
BENCHMARK(BM_InsertDenseProduct)->Unit(benchmark::kMillisecond)->Iterations(10);

}

int main(int argc, char **argv)
{
    // Qt chooses its platform plugin while the application object is constructed, so the variable
    // must be set before that. The offscreen plugin lets the program run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Both figures start at 0 and are set at the end of their benchmarks, so a goal is printed
    // only for a benchmark that ran.
    if (gBrowserMs > 0) PrintGoal("catalogue open and a 200-product folder's pictures", gBrowserMs, TGoalRelation::Below, 200, " ms");
    if (gInsertMs > 0) PrintGoal("insertion of a 20,000-triangle product", gInsertMs, TGoalRelation::Below, 50, " ms");
    benchmark::Shutdown();
    return 0;
}

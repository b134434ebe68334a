#pragma once
// One entry per reader of outside input. Each takes any bytes: a reader may refuse them with
// NkError (caught here) but must never crash, read outside its buffer, hang, or leave its
// object in a state that a later write or undo refuses (such a finding aborts).
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace Fuzz {

using TTarget = std::function<void(const uint8_t *data, std::size_t size)>;

void Files3DS(const uint8_t *data, std::size_t size);
void ProjectContainer(const uint8_t *data, std::size_t size);
void DocumentLoad(const uint8_t *data, std::size_t size);
void ObjectsImage(const uint8_t *data, std::size_t size);
void InfTreeImage(const uint8_t *data, std::size_t size);
void BlockSerialization(const uint8_t *data, std::size_t size);
void LegacyProject(const uint8_t *data, std::size_t size);
void Dictionary(const uint8_t *data, std::size_t size);
void IniFile(const uint8_t *data, std::size_t size);
void ScenePaste(const uint8_t *data, std::size_t size);
void WallsChunk(const uint8_t *data, std::size_t size);
void LampsChunk(const uint8_t *data, std::size_t size);
void ProductModel(const uint8_t *data, std::size_t size);
void BodiesImage(const uint8_t *data, std::size_t size);
void StoredSketch(const uint8_t *data, std::size_t size);
void LightSchemes(const uint8_t *data, std::size_t size);
void RowBlocks(const uint8_t *data, std::size_t size);
void UpdateFolder(const uint8_t *data, std::size_t size);
void ExchangeFile(const uint8_t *data, std::size_t size);
void PatchFile(const uint8_t *data, std::size_t size);
void DatabaseFile(const uint8_t *data, std::size_t size);
void OnlineReply(const uint8_t *data, std::size_t size);
void SettingsIni(const uint8_t *data, std::size_t size);
void FittingData(const uint8_t *data, std::size_t size);
void PatternBlob(const uint8_t *data, std::size_t size);
void AmbientChunk(const uint8_t *data, std::size_t size);
// AVI clips (the first video stream's frames) and the keyword text of the tracer's primitives.
void MovieClip(const uint8_t *data, std::size_t size);
void KeywordTokens(const uint8_t *data, std::size_t size);
// The sphere and the parallelogram read from keyword text.
void SceneWords(const uint8_t *data, std::size_t size);
// Booleans of two meshes, smoothing of one, the 3D text of letters' outlines; and their seeds.
void Booleans(const uint8_t *data, std::size_t size);
void Smoothing(const uint8_t *data, std::size_t size);
void Text3D(const uint8_t *data, std::size_t size);
QByteArray BooleanSeed();
QByteArray SmoothingSeed();
QByteArray TextSeed();
// The cabinet block with its interior, and the block of a built cabinet as its seed.
void CupboardBlock(const uint8_t *data, std::size_t size);
void CupboardTree(const uint8_t *data, std::size_t size);
QByteArray CupboardSeed();
// An information tree holding a cabinet, and the same image refused once its nodes were read.
QByteArray CupboardTreeSeed();
QByteArray CupboardTreeRefusedSeed();
void DraftsChunk(const uint8_t *data, std::size_t size);
void DimensionsChunk(const uint8_t *data, std::size_t size);
void PriceLines(const uint8_t *data, std::size_t size);
void ReportMaster(const uint8_t *data, std::size_t size);
void WorkTable(const uint8_t *data, std::size_t size);
void InfTreeRegimes(const uint8_t *data, std::size_t size);
void WholeDocument(const uint8_t *data, std::size_t size);

// The keys of the two leaves a fuzzed scene starts with (stored images may name them).
constexpr int32_t FirstLeafKey = 1001, SecondLeafKey = 1002;

// Every target by its name (the folder name of its corpus).
const std::map<std::string, TTarget> &Targets();

// What a finding does: abort (the fuzzer's crash), or what a test installs instead.
using TFindingHandler = void (*)(const char *what);
void SetFindingHandler(TFindingHandler handler);

}

#pragma once
// What later subsystems hand to the start-up: the loaders of the catalogue databases, run with
// the splash's progress operations while the program starts.
#include <QString>
#include <functional>
#include <vector>

// Progress of a loading stage: begin (caption, count), step to a position, end. An empty closure
// is not called.
struct TLoadProgress {
    std::function<void(const QString &caption, int count)> Begin;
    std::function<void(int position)> Step;
    std::function<void()> End;
    // A finding the user must hear of although the start-up goes on (a translated text).
    std::function<void(const QString &text)> Warn;
    // A question the start-up cannot answer for the user (true: yes); none answers no.
    std::function<bool(const QString &question)> Ask;
};

// A catalogue loader (materials catalogue, objects catalogue): opens its databases, loads its
// tables and reports each table through the progress operations. Failures raise exceptions.
using TCatalogueLoader = std::function<void(const TLoadProgress &progress)>;

// Loaders run in the order of `order` (materials 1, objects 2), then of registration.
void AddCatalogueLoader(int order, TCatalogueLoader loader);
void RunCatalogueLoaders(const TLoadProgress &progress);
void ClearCatalogueLoaders();

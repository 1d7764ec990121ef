#pragma once
// The store's file on disk: read without blocking, and replaced whole by one
// rename, in turn with other copies of the game, so that a kill or a power
// cut leaves the old file or the new one, never a mix.
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace qel::storefile {

// The bytes of the regular file at the path (a link followed); empty for
// anything else, or a file that can't be read. Never waits on a FIFO.
QByteArray read(const QString& path);

// Replaces the file at the path, or at its link's target, with what `edit`
// makes of its bytes: read under a lock that saves of other copies wait for
// (about three seconds at the most), written to a save file beside it that
// is private from its creation, synced, renamed over it, and the folder
// synced. False, with the file as it was, when the file can't be read and
// written as a regular file, `edit` gives nothing, or any step fails.
bool replace(const QString& path,
             const std::function<std::optional<QByteArray>(const QByteArray&)>& edit);

}  // namespace qel::storefile

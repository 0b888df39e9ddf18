#pragma once

#include <QImage>
#include <QList>
#include <QString>

// Writes the images into one Windows icon file whose entries are PNG-compressed
// (each image at most 256 x 256). Returns false when the file cannot be written.
bool writeIco(const QString& path, const QList<QImage>& images);

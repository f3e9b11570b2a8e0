/*
 * Makes the function that gives an output line its mark, by classifying the line and turning the
 * kind into a level and a text. The failure texts are loaded once, when the marker is made; the
 * text of a mark is loaded each time a line needs one.
 */
#include "jobs/OutputLineMarker.h"

#include "jobs/OutputLineKind.h"
#include "jobs/ProgressLine.h"
#include "platform/IResourceLibrary.h"

#include <string>
#include <vector>

namespace {

constexpr int errorString = 543;
constexpr int warningString = 544;
constexpr int differenceString = 545;
constexpr int progressString = 604;

constexpr int archiverFailedString = 404;
constexpr int rewindFailedString = 415;

// The classifier compares bytes, so Qt's UTF-16 texts have to become UTF-8 first.
std::string utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}

LineMark markOf(OutputLineKind kind)
{
    switch (kind) {
    case OutputLineKind::error:
        return {LineMark::Level::error, IResourceLibrary::loadString(errorString)};
    case OutputLineKind::warning:
        return {LineMark::Level::warning, IResourceLibrary::loadString(warningString)};
    // A difference shares the level of a warning; only the text tells them apart.
    case OutputLineKind::difference:
        return {LineMark::Level::warning, IResourceLibrary::loadString(differenceString)};
    case OutputLineKind::aside:
        return {LineMark::Level::aside, IResourceLibrary::loadString(progressString)};
    case OutputLineKind::ordinary:
        break;
    }
    return {};
}

} // namespace

LineMarker outputLineMarker()
{
    // Built with progressLine so that the beginnings carry the same prefix as the lines they must
    // match.
    const OutputLineClassifier classifier(
        std::vector<std::string>{utf8(progressLine(archiverFailedString)), utf8(progressLine(rewindFailedString))});
    // The function holds its own copy of the classifier and so can outlive this call.
    return [classifier](std::string_view line) { return markOf(classifier.kind(line)); };
}

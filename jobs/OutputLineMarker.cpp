#include "jobs/OutputLineMarker.h"

#include "jobs/OutputLineKind.h"
#include "jobs/ProgressLine.h"

#include <string>
#include <vector>

namespace {

constexpr int archiverFailedString = 404;
constexpr int rewindFailedString = 415;

std::string utf8(const QString &text)
{
    return text.toUtf8().toStdString();
}

LineMark markOf(OutputLineKind kind)
{
    switch (kind) {
    case OutputLineKind::error:
        return {LineMark::Level::error, QStringLiteral("Error")};
    case OutputLineKind::warning:
        return {LineMark::Level::warning, QStringLiteral("Warning")};
    case OutputLineKind::difference:
        return {LineMark::Level::warning, QStringLiteral("Difference")};
    case OutputLineKind::aside:
        return {LineMark::Level::aside, QStringLiteral("Progress")};
    case OutputLineKind::ordinary:
        break;
    }
    return {};
}

} // namespace

LineMarker outputLineMarker()
{
    const OutputLineClassifier classifier(
        std::vector<std::string>{utf8(progressLine(archiverFailedString)), utf8(progressLine(rewindFailedString))});
    return [classifier](std::string_view line) { return markOf(classifier.kind(line)); };
}

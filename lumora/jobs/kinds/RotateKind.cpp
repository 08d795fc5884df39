// SPDX-License-Identifier: MIT
// The lossless rotation of the checked photos.
#include "lumora/catalogue/ImageListModel.h"
#include "lumora/jobs/BatchCommand.h"
#include "lumora/jobs/JobKind.h"
#include "lumora/jobs/RotateJob.h"

#include <memory>
#include <optional>

namespace {

TBatchCommand rotateCommand(TBatchInvocation& invocation) {
    // Rotation stays empty until a rotation option is given. Twice is set once a second rotation
    // option arrives, including a repeat of the same option.
    struct TChoice {
        std::optional<TRotation> Rotation;
        bool Twice = false;
    };
    auto choice = std::make_shared<TChoice>();
    const auto turn = [choice](TRotation rotation) {
        return [choice, rotation](const QString&) {
            // For example, with --left then --right, the first sets Rotation, and the second finds
            // it already set and sets Twice, so Finish refuses the command.
            choice->Twice = choice->Twice || choice->Rotation.has_value();
            choice->Rotation = rotation;
            return true;
        };
    };
    TBatchCommand command;
    command.Description = QStringLiteral(
        "dreht die Bilder verlustfrei, wie genau eine von --auto, --left, --right, --half sagt.\n"
        "Alle Metadaten bleiben, die Ausrichtung wird 1, das Vorschaubild dreht sich mit, das\n"
        "Dateidatum bleibt. Wo die Bildgröße kein Vielfaches der Blockgröße ist, werden die\n"
        "Randblöcke (höchstens 15 Pixel) abgeschnitten; das Protokoll nennt sie.");
    command.Options = {
        {QStringLiteral("--auto"),
         {},
         {},
         QStringLiteral("stellt sie auf, wie ihre EXIF-Ausrichtung sagt"),
         turn(TRotation::Auto)},
        {QStringLiteral("--left"),
         {},
         {},
         QStringLiteral("eine Vierteldrehung nach links, wie angezeigt"),
         turn(TRotation::Left)},
        {QStringLiteral("--right"),
         {},
         {},
         QStringLiteral("eine Vierteldrehung nach rechts, wie angezeigt"),
         turn(TRotation::Right)},
        {QStringLiteral("--half"), {}, {}, QStringLiteral("um 180 Grad"), turn(TRotation::Half)},
        DryRunOption(invocation, QStringLiteral("zeigt nur, was geschähe")),
    };
    command.Finish = [choice](JobRequest* request, QString* error) {
        // Refused both when no rotation option was given and when more than one was.
        if (!choice->Rotation || choice->Twice) {
            *error = QStringLiteral("rotate erwartet genau eine von --auto, --left, --right, --half");
            return false;
        }
        *request = JobRequest(TRotateOptions{*choice->Rotation, {}});
        return true;
    };
    command.DryRun = [](const JobRequest& request, const TImageListModel& rows, const TJobClock&,
                        QStringList* lines) {
        bool problem = false;
        *lines = RotatePlanLines(*request.Rotate(), rows.Rows(), &problem);
        return !problem;
    };
    return command;
}

} // namespace

const TJobKind& TRotateOptions::Kind() {
    // Built once, on the first call. The rotation is journaled but does not raise the main window.
    static const TJobKind kind{
        .Name = "rotate",
        .Engine = [](const JobRequest& request,
                     TJobContext& context) { return RunRotateJob(*request.Rotate(), context); },
        .HeaderLines = [](const JobRequest& request,
                          const TImageListModel&) { return RotateHeaderLines(*request.Rotate()); },
        .Journaled = true,
        .Command = rotateCommand,
    };
    return kind;
}

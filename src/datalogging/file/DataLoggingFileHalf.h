#pragma once

// The "dataLoggingController" half of an experiment file, read but not yet
// applied, and the annotations of a second experiment about to be joined.

#include "datalogging/model/ExperimentRecords.h"

#include "protocol/OnlineData.h"

#include <QList>
#include <QString>

#include <optional>

namespace brenlow {

struct DataLoggingFileHalf {
    QList<OnlineData> predictionData;
    // The file's series, to be laid over a fresh default table.
    QList<LoggingData> loggingData;
    QString loggingChartTitle;
    QString activeFunction;
    // Absent keys keep the current values.
    std::optional<double> lineChartMaximumX;
    std::optional<double> lineChartMinimumX;
    bool isCroped = false;
    bool noteActive = false;
    QList<CropData> markAnnotations;
    QList<CropData> stayMarkAnnotations;
    QList<NoteData> noteAnnotations;
    std::optional<qint64> seriesActiveControllerIndex;
    std::optional<qint64> seriesActiveDataYIndex;
    bool markActive = false;
    bool markBarActive = false;
    bool splitLineActive = false;
    bool splitBarActive = false;
    bool isBarNeedReset = false;
    std::optional<double> barChartMaximumX;
    std::optional<double> barChartMinimumX;
    bool barNoteActive = false;
    QList<NoteData> barNoteAnnotations;
    QList<Regression> regressionList;
};

// What a joined second experiment adds to the annotation side.
struct JoinedAnnotations {
    QList<LoggingData> loggingData;
    QList<CropData> markAnnotations;
    QList<CropData> stayMarkAnnotations;
    QList<NoteData> noteAnnotations;
    QList<NoteData> barNoteAnnotations;
};

} // namespace brenlow

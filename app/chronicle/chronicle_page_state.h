// Everything of the chronicle page: the client, the overview, the paged moments with the day
// filter, the look-back moment, and the moment editor's fields with the weather-and-place lookup.
// Loads carry a generation: only the latest full load writes, and a further page asked for before
// it is dropped.
#pragma once

#include "app/backend/api_client.h"
#include "app/chronicle/chronicle_devices.h"
#include "app/chronicle/chronicle_records.h"
#include "app/chronicle/moment_list_model.h"
#include "app/ui/controls/snack_bar.h"

#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

namespace kestrin::chronicle {

inline constexpr const char *kNoBackendText = "还没有连接到后端服务，暂时无法读取记录。";

class LookupFlight;

// What the weather-and-place lookup found; a new moment is saved with it.
struct LookupOutcome
{
    QString weatherCode;
    QString resolvedAddress;
    std::optional<double> longitude;
    std::optional<double> latitude;
};

class ChroniclePageState : public QObject
{
    Q_OBJECT
public:
    // client may be null (no service address): nothing is asked of the backend then.
    ChroniclePageState(backend::ApiClientPtr client, ChronicleDevices devices, QObject *parent = nullptr);
    ~ChroniclePageState() override;

    // Loads the page and starts the first weather-and-place lookup.
    void start();

    // --- page ---
    bool hasClient() const { return bool(m_client); }
    bool loading() const { return m_loading; }
    bool loadingMore() const { return m_loadingMore; }
    const std::optional<QString> &errorText() const { return m_errorText; }
    // Why the last next-page load failed, until a next-page load or a reload succeeds.
    const std::optional<QString> &moreErrorText() const { return m_moreErrorText; }
    qint64 pageNumber() const { return m_pageNumber; }
    qint64 total() const { return m_total; }
    bool hasMore() const { return m_moments->rowCount() < m_total; }
    const std::optional<QDate> &dateFilter() const { return m_dateFilter; }
    const Json &overview() const { return m_overview; }
    const std::optional<Json> &randomMoment() const { return m_randomMoment; }
    MomentListModel *moments() const { return m_moments; }
    const backend::ApiClientPtr &client() const { return m_client; }

    QCoro::Task<> loadChronicle();
    QCoro::Task<> loadMoreMoments();
    QCoro::Task<> loadRandomMoment();
    // Sets or clears the day filter and reloads.
    QCoro::Task<> setDateFilter(std::optional<QDate> day);
    // Deletes a confirmed moment and reloads; a failure is told, without reload. Nothing is sent for
    // a moment whose delete still runs. A delete goes on when the page closes meanwhile; its
    // outcome is then told through tellAfterClose, and open chronicle pages reload.
    QCoro::Task<> deleteMoment(Json moment);
    // Its delete (or a save) still runs, or its outcome is unknown: nothing is sent for it meanwhile.
    bool deleting(const Json &moment) const;
    // After a lost answer: a read of the whole list, begun now, decides each moment change whose
    // outcome is unknown (the whole record sent, for a save; the moment gone, for a delete). Runs at
    // the end of every successful load, so the pull-to-refresh is the control that settles them.
    QCoro::Task<> settleLostMomentChanges();

    // --- editor ---
    QString titleText() const { return m_title; }
    QString contentText() const { return m_content; }
    // The editor's fields are read-only while a save runs: what it sends was taken when it started.
    void setTitleText(const QString &text);
    void setContentText(const QString &text);
    bool saving() const { return m_saving; }
    bool uploading() const { return m_uploading; }
    // The image picker is open or its files are being read.
    bool picking() const { return m_picking; }
    bool titleExpanded() const { return m_titleExpanded; }
    void setTitleExpanded(bool expanded);
    const QString &mood() const { return m_mood; }
    void setMood(const QString &mood);
    const QStringList &tags() const { return m_tags; }
    void setTags(const QStringList &tags);
    const QList<Json> &photos() const { return m_photos; }
    const std::optional<qint64> &editingId() const { return m_editingId; }
    const std::optional<QString> &entryWeather() const { return m_entryWeather; }
    const std::optional<QString> &entryLocation() const { return m_entryLocation; }
    QStringList suggestedTags() const;
    // The editor holds what the user wrote or picked since it was last filled or cleared, or a
    // photo is on its way; a running save is not typed work, it goes on when the page closes.
    bool hasTypedDraft() const;

    bool lookupRunning() const { return m_lookupRunning; }
    bool lookupAttempted() const { return m_lookupAttempted; }
    const QString &weatherCode() const { return m_found.weatherCode; }
    const QString &weatherText() const { return m_weatherText; }
    const QString &locationText() const { return m_locationText; }
    const QString &resolvedAddress() const { return m_found.resolvedAddress; }

    // Takes the moment into the editor; refused while a save runs, and with a notice while a photo
    // uploads: a photo belongs to the draft it was picked for.
    void startEditingMoment(const Json &moment);
    void resetMomentEditor();
    // 取消修改; refused with a notice while a photo of the draft uploads.
    void cancelEditing();
    // Saves what the editor holds when it is called; refused with a notice while photos are picked
    // or uploaded. A save goes on when the page closes meanwhile (also one still waiting for the
    // lookup); its outcome is then told through tellAfterClose, and any other chronicle page open
    // reloads. A save whose answer was lost keeps the editor, still locked, until the reload that
    // follows: it clears when the reloaded list holds the moment, else the text stays to be sent again.
    QCoro::Task<> saveMoment();
    void tellAfterClose(std::function<void(const QString &, ui::SnackTone)> tell) { *m_afterClose = std::move(tell); }
    // Uploads the picked photos; a file that could not be read or passes the picture cap is named
    // in a notice and left out.
    QCoro::Task<> addMomentPhotos(QWidget *pickerParent);
    void removeMomentPhoto(int index);
    // Starts the lookup once (again when forced); waits for the running one.
    QCoro::Task<> ensureWeatherAndLocation(bool force = false);

    // The microsecond clock of photo keys (tests pin it).
    void setMicrosecondClock(std::function<qint64()> clock) { m_micros = std::move(clock); }

Q_SIGNALS:
    void pageChanged();
    void editorChanged();
    // A short message for a snack bar.
    // A word for the user; a failure (the error tone) stays until it is read.
    void notice(const QString &text, kestrin::ui::SnackTone tone = kestrin::ui::SnackTone::neutral);
    // The editor took a moment: the list scrolls back to the top.
    void editingStarted();

private:
    struct EditorDraft
    {
        QString title;
        QString content;
        QString mood;
        QStringList tags;
        QList<Json> photos;
        bool operator==(const EditorDraft &) const = default;
    };
    EditorDraft editorDraft() const;

    QCoro::Task<> fetchWeatherAndLocation(std::shared_ptr<LookupFlight> flight);
    bool refusedWhileUploading();

    backend::ApiClientPtr m_client;
    ChronicleDevices m_devices;
    std::function<qint64()> m_micros;

    bool m_loading = true;
    bool m_loadingMore = false;
    std::optional<QString> m_moreErrorText;
    std::optional<QString> m_errorText;
    qint64 m_pageNumber = 0;
    qint64 m_total = 0;
    std::optional<QDate> m_dateFilter;
    Json m_overview = Json::object();
    std::optional<Json> m_randomMoment;
    MomentListModel *m_moments;
    quint64 m_loadGeneration = 0;
    quint64 m_moreRequest = 0;

    QString m_title;
    QString m_content;
    bool m_saving = false;
    std::shared_ptr<std::function<void(const QString &, ui::SnackTone)>> m_afterClose =
        std::make_shared<std::function<void(const QString &, ui::SnackTone)>>();
    QSet<QString> m_deleting;
    bool m_uploading = false;
    quint64 m_draftSerial = 0;                // a new draft in the editor: an upload of the last one lands nowhere
    std::optional<QString> m_lostDraftKey;    // the editor holds the draft of this change, outcome unknown
    bool m_picking = false;
    bool m_titleExpanded = false;
    QString m_mood;
    QStringList m_tags;
    QList<Json> m_photos;
    EditorDraft m_filledDraft;  // what the editor was last filled with or cleared to
    std::optional<qint64> m_editingId;
    std::optional<QString> m_entryWeather;
    std::optional<QString> m_entryLocation;
    std::optional<double> m_entryLongitude;
    std::optional<double> m_entryLatitude;
    std::optional<QString> m_entryLocationSource;

    bool m_lookupRunning = false;
    bool m_lookupAttempted = false;
    LookupOutcome m_found;
    QString m_weatherText;
    QString m_locationText;
    std::shared_ptr<LookupFlight> m_runningLookup;
};

// The running weather-and-place lookup; every caller waits on the same one.
class LookupFlight : public QObject
{
    Q_OBJECT
public:
    bool done() const { return m_done; }
    const LookupOutcome &outcome() const { return m_outcome; }
    void finish(LookupOutcome outcome)
    {
        m_outcome = std::move(outcome);
        m_done = true;
        Q_EMIT finished();
    }
    // Waits until the lookup has ended (at once when it has).
    static QCoro::Task<> wait(std::shared_ptr<LookupFlight> flight);

Q_SIGNALS:
    void finished();

private:
    bool m_done = false;
    LookupOutcome m_outcome;
};

}  // namespace kestrin::chronicle

/*
 * Holds the state behind a chronicle page: the overview, the paged list of moments, the editor's
 * draft and the weather and place lookup. Each coroutine copies the client and a QPointer to the
 * page before it waits, and checks the pointer before it touches members again, since the page may
 * close meanwhile. Counters tell a late answer from the current one: one for loads, one for
 * further pages, one for the editor's draft. Saves and deletes end in a reload of the open pages,
 * and each load then settles writes whose outcome is unknown by reading the server's list. The
 * change ledger of the client is what links such a write to the later read.
 */
#include "app/chronicle/chronicle_page_state.h"

#include "app/backend/answer_lost.h"
#include "app/backend/change_ledger.h"
#include "app/backend/user_error_text.h"
#include "app/backend/when_all.h"
#include "app/chronicle/chronicle_api.h"

#include <QCoroSignal>

#include <algorithm>
#include <chrono>

namespace kestrin::chronicle {

using backend::jsonAt;
using backend::textOrFallback;

namespace {

// The clock a page starts with: microseconds since the Unix epoch, used to stamp uploaded photos.
qint64 systemMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

std::optional<QString> nonBlankText(const Json &value)
{
    const QString text = textOrFallback(value);
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Every chronicle page open: a save or delete that ends after its own page closed reloads them,
// since they may have loaded their lists before the write reached the server.
QList<ChroniclePageState *> &openChronicles()
{
    static QList<ChroniclePageState *> states;
    return states;
}

// Walks a copy, because a load emits signals before it first waits and a handler that opens a page
// would change the list. With null for except, every open page reloads.
void reloadOpenChronicles(const ChroniclePageState *except)
{
    for (ChroniclePageState *state : QList<ChroniclePageState *>(openChronicles()))
        if (state != except)
            state->loadChronicle();
}

using AfterClose = std::shared_ptr<std::function<void(const QString &, ui::SnackTone)>>;

// A write's outcome: on its page while that is open, else through what the page left behind.
void tellWriteOutcome(const QPointer<ChroniclePageState> &page, const AfterClose &afterClose, const QString &text,
                      ui::SnackTone tone = ui::SnackTone::neutral)
{
    // The function is read through the shared pointer at this moment, so one that was set after
    // the write began is still found. If none was set, the outcome is told nowhere.
    if (page)
        Q_EMIT page->notice(text, tone);
    else if (*afterClose)
        (*afterClose)(text, tone);
}

// The members sent as null: a read that leaves them out shows them as well.
Json withoutNulls(const Json &sent)
{
    Json kept = Json::object();
    for (auto it = sent.cbegin(); it != sent.cend(); ++it)
        if (!it.value().is_null())
            kept[it.key()] = it.value();
    return kept;
}

const QString kUploadRefusedText = QStringLiteral("图片还在上传，上传完成后再切换或取消编辑。");

// The notice for picked files that are not added, none when every file was read.
std::optional<QString> leftOutPhotosText(const QList<PickedImage> &picked)
{
    // For an oversized a.png and an unreadable b.png the notice reads "未添加 a.png：超过 20
    // MB；b.png：无法读取。".
    QStringList reasons;
    for (const PickedImage &image : picked)
        if (!image.bytes)
            reasons.append(image.name + (image.overCap ? QStringLiteral("：超过 20 MB") : QStringLiteral("：无法读取")));
    if (reasons.isEmpty())
        return std::nullopt;
    return QStringLiteral("未添加 ") + reasons.join(QStringLiteral("；")) + QStringLiteral("。");
}

}  // namespace

// Returns at once for a null or finished flight, whose signal would not come again. The flight is
// taken by value, so the waiting coroutine keeps the sender alive until it resumes.
QCoro::Task<> LookupFlight::wait(std::shared_ptr<LookupFlight> flight)
{
    if (flight && !flight->done())
        co_await qCoro(flight.get(), &LookupFlight::finished);
}

ChroniclePageState::ChroniclePageState(backend::ApiClientPtr client, ChronicleDevices devices, QObject *parent)
    : QObject(parent),
      m_client(std::move(client)),
      m_devices(std::move(devices)),
      m_micros(systemMicros),
      m_moments(new MomentListModel(this)),
      m_mood(QString::fromUtf8(kDefaultMood)),
      m_tags{QStringLiteral("日常")},
      m_weatherText(QStringLiteral("天气待获取")),
      m_locationText(QStringLiteral("位置待获取"))
{
    // The baseline for hasTypedDraft(): taken after the defaults are set, so that an untouched
    // editor does not count as typed in.
    m_filledDraft = editorDraft();
    openChronicles().append(this);
    if (m_client)
        m_moments->followChanges(m_client->changes());
}

ChroniclePageState::~ChroniclePageState()
{
    // Leaves the list before anything else, so that a reload begun by another page no longer
    // reaches this one.
    openChronicles().removeOne(this);
    // Requests still running end on the closed client; their continuations find the page gone.
    // A running save or delete keeps the client open: it finishes on its own and tells its outcome.
    if (m_client && !m_saving && m_deleting.isEmpty())
        backend::closeApiClient(*m_client);
}

// Neither task is awaited: each runs up to its first wait and goes on from the event loop, so the
// list and the lookup load side by side.
void ChroniclePageState::start()
{
    loadChronicle();
    if (m_client)
        ensureWeatherAndLocation(false);
}

// Loads the overview and the first page of the list for the chosen day and replaces what is shown
// only when both arrived. A later call overtakes an earlier one. If either request fails, the old
// rows stay and the error text is set.
QCoro::Task<> ChroniclePageState::loadChronicle()
{
    if (!m_client) {
        m_loading = false;
        m_errorText = QString::fromUtf8(kNoBackendText);
        Q_EMIT pageChanged();
        co_return;
    }
    // If a day is chosen while load 1 runs, load 2 raises the counter to 2; the answer of load 1
    // then finds 1 != 2 and leaves without touching m_loading, which now belongs to load 2.
    const quint64 generation = ++m_loadGeneration;
    ++m_moreRequest;  // a further page still on its way belongs to the list being replaced
    m_loading = true;
    m_loadingMore = false;
    m_errorText.reset();
    Q_EMIT pageChanged();

    QPointer<ChroniclePageState> guard = this;
    const backend::ApiClientPtr client = m_client;
    const std::optional<QDate> day = m_dateFilter;
    try {
        // Both requests are started before the first wait, so they overlap. Both are also awaited
        // when the first one fails, and the first failure is the one reported.
        auto overviewTask = fetchChronicleOverview(client);
        auto pageTask = fetchMomentPage(client, 0, day);
        std::optional<Json> overview;
        std::optional<MomentPage> page;
        std::exception_ptr failure;
        try {
            overview = co_await std::move(overviewTask);
        } catch (...) {
            failure = std::current_exception();
        }
        try {
            page = co_await std::move(pageTask);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
        if (failure)
            std::rethrow_exception(failure);
        if (!guard || generation != m_loadGeneration)
            co_return;
        m_overview = std::move(*overview);
        // Without a total from the server the number of rows in this page stands in. It must be
        // read before the rows are moved into the model below.
        m_total = page->total.value_or(page->moments.size());
        m_pageNumber = page->pageNumber.value_or(0);
        m_randomMoment = mapOrNull(jsonAt(m_overview, "randomMoment"));
        m_moments->replaceAll(std::move(page->moments));
        m_moreErrorText.reset();
        m_loading = false;
        Q_EMIT pageChanged();
        // Runs after the page is already shown as loaded, so the extra reads do not hold back the
        // list.
        co_await settleLostMomentChanges();
    } catch (...) {
        if (!guard || generation != m_loadGeneration)
            co_return;
        m_errorText = chronicleErrorText(std::current_exception());
        m_loading = false;
        Q_EMIT pageChanged();
    }
}

// Appends the page after the last one loaded. m_pageNumber moves on only after a success: with
// page 0 shown, a failed request for page 1 leaves it at 0, and the retry asks for page 1 again.
QCoro::Task<> ChroniclePageState::loadMoreMoments()
{
    if (!m_client || m_loading || m_loadingMore || !hasMore())
        co_return;
    // loadChronicle() raises the same counter and clears m_loadingMore itself, so an overtaken
    // request can leave below without resetting the flag.
    const quint64 request = ++m_moreRequest;
    m_loadingMore = true;
    Q_EMIT pageChanged();

    QPointer<ChroniclePageState> guard = this;
    const backend::ApiClientPtr client = m_client;
    try {
        MomentPage page = co_await fetchMomentPage(client, m_pageNumber + 1, m_dateFilter);
        if (!guard || request != m_moreRequest)
            co_return;
        m_total = page.total.value_or(m_total);
        m_pageNumber = page.pageNumber.value_or(m_pageNumber + 1);
        m_moments->append(page.moments);
        m_moreErrorText.reset();
    } catch (...) {
        // The rows shown stay; a retry (or the next scroll to the end) asks for the same page again.
        if (guard && request == m_moreRequest)
            m_moreErrorText = QStringLiteral("加载更多记录失败：") + backend::userErrorText(std::current_exception());
    }
    if (!guard || request != m_moreRequest)
        co_return;
    m_loadingMore = false;
    Q_EMIT pageChanged();
}

QCoro::Task<> ChroniclePageState::loadRandomMoment()
{
    if (!m_client)
        co_return;
    QPointer<ChroniclePageState> guard = this;
    const backend::ApiClientPtr client = m_client;
    try {
        std::optional<Json> moment = co_await fetchRandomMoment(client);
        if (!guard)
            co_return;
        m_randomMoment = std::move(moment);
        Q_EMIT pageChanged();
    } catch (...) {
        if (guard)
            Q_EMIT notice(chronicleErrorText(std::current_exception()), ui::SnackTone::error);
    }
}

QCoro::Task<> ChroniclePageState::setDateFilter(std::optional<QDate> day)
{
    // Set before the load, which copies the day into its request before it first waits.
    m_dateFilter = day;
    Q_EMIT pageChanged();
    co_await loadChronicle();
}

// True for this page's own running delete and also while the ledger holds the moment's key, which
// covers a save, a write of another page on the same client and one whose outcome is unknown.
bool ChroniclePageState::deleting(const Json &moment) const
{
    const QString id = momentIdText(moment);
    return m_deleting.contains(id) || (m_client && m_client->changes()->isHeld(momentChangeKey(id)));
}

// Finds out by reading whether writes with a lost answer reached the server, and releases their
// keys. An entry with a sent body was a save, one without was a delete. A read that fails or stays
// undecided ends the whole pass and leaves the remaining entries held.
QCoro::Task<> ChroniclePageState::settleLostMomentChanges()
{
    if (!m_client)
        co_return;
    const std::shared_ptr<backend::ChangeLedger> ledger = m_client->changes();
    QList<backend::ChangeEntry> lost;
    for (const backend::ChangeEntry &entry : ledger->entriesWithPrefix(u"moment:"))
        if (entry.status == backend::ChangeStatus::outcomeUnknown)
            lost.append(entry);
    if (lost.isEmpty())
        co_return;
    QPointer<ChroniclePageState> guard = this;
    const backend::ApiClientPtr client = m_client;
    // Taken once, ahead of the reads below, and handed to each settle() as the point at which the
    // reading began.
    const quint64 begunAt = ledger->readBegins();
    for (const backend::ChangeEntry &entry : lost) {
        const QString key = entry.keys.value(0);
        // "moment:42" gives "42"; "moment:new" gives "new", the key of a moment that had no id
        // when it was sent.
        const QString idText = key.mid(QStringLiteral("moment:").size());
        const bool isNew = idText == QLatin1String("new");
        bool written = false;
        try {
            if (entry.sent && isNew) {
                // An earlier moment of the same content is passed over, or leaves it unknown.
                const Json sent = withoutNulls(*entry.sent);
                const backend::CreateReadOutcome found = co_await backend::readWhetherCreated(
                    client, momentList(), backend::rowShowsNow([sent](const Json &moment) { return backend::recordShows(sent, moment); }),
                    entry.listedBefore);
                if (found.failure || found.finding == backend::CreateFinding::undecided)
                    co_return;  // still unknown: the next load tries again
                written = found.finding == backend::CreateFinding::written;
            } else if (entry.sent) {
                const Json sent = withoutNulls(*entry.sent);
                // An edit counts as written only if the moment with this id shows the sent values;
                // finding the id alone proves nothing, as it existed before. The captures by
                // reference hold because the call is awaited within this frame.
                written = co_await anyMomentMatches(client, [&](const Json &moment) {
                    return momentIdText(moment) == idText && backend::recordShows(sent, moment);
                });
            } else {
                // A delete was carried out if no moment in the whole list still has the id, hence
                // the negation.
                written = !co_await anyMomentMatches(client, [&](const Json &moment) { return momentIdText(moment) == idText; });
            }
        } catch (...) {
            co_return;  // still unknown: the next load tries again
        }
        // Reached for either finding: a write that did not arrive is released too, so that the
        // user can send it again.
        ledger->settle(key, begunAt);
        // Only the draft that was sent under this key is cleared. If the write did not arrive, the
        // text stays in the editor and just the mark is removed.
        if (guard && written && m_lostDraftKey == key)
            resetMomentEditor();  // the draft is on the server: the editor is free
        if (guard && m_lostDraftKey == key)
            m_lostDraftKey.reset();
    }
}

// Refuses an id that has no path and a moment that is already held, then marks it in m_deleting
// before the first wait, so a second click does not send a second request. The mark also keeps the
// client open if the page closes.
QCoro::Task<> ChroniclePageState::deleteMoment(Json moment)
{
    const QString id = momentIdText(moment);
    if (!m_client || !momentPath(id) || deleting(moment))
        co_return;
    m_deleting.insert(id);
    QPointer<ChroniclePageState> guard = this;
    const backend::ApiClientPtr client = m_client;
    const AfterClose afterClose = m_afterClose;
    std::optional<QString> failure;
    bool answerLost = false;
    try {
        co_await deleteMomentById(client, id);
    } catch (...) {
        // A lost answer may hide a delete that was carried out: told as unknown, held by the
        // ledger until a read shows whether the moment is still there.
        answerLost = backend::isAnswerLost(std::current_exception());
        failure = answerLost ? backend::kAnswerLostNotice : chronicleErrorText(std::current_exception());
    }
    if (!guard) {
        tellWriteOutcome(guard, afterClose, failure.value_or(QStringLiteral("已删除这条记录。")),
                         failure ? ui::SnackTone::error : ui::SnackTone::neutral);
        // After a plain failure the list is taken as unchanged, so no page reloads.
        if (!failure || answerLost)
            reloadOpenChronicles(nullptr);
        co_return;
    }
    m_deleting.remove(id);
    if (failure) {
        Q_EMIT notice(*failure, ui::SnackTone::error);
        // A lost answer goes on to the reload, whose last step reads whether the moment is still
        // there.
        if (!answerLost)
            co_return;
    }
    reloadOpenChronicles(this);
    co_await loadChronicle();
}

// --- editor ---

QStringList ChroniclePageState::suggestedTags() const
{
    return readStringList(jsonAt(m_overview, "suggestedTags"));
}

void ChroniclePageState::setTitleExpanded(bool expanded)
{
    m_titleExpanded = expanded;
    Q_EMIT editorChanged();
}

void ChroniclePageState::setMood(const QString &mood)
{
    m_mood = mood;
    Q_EMIT editorChanged();
}

void ChroniclePageState::setTags(const QStringList &tags)
{
    m_tags = tags.mid(0, kMaxMomentTags);
    Q_EMIT editorChanged();
}

// Typing during a save is ignored: the draft has already been copied, and a successful save
// empties the editor, which would discard the new text.
void ChroniclePageState::setTitleText(const QString &text)
{
    if (!m_saving)
        m_title = text;
}

void ChroniclePageState::setContentText(const QString &text)
{
    if (!m_saving)
        m_content = text;
}

// Tells the user and returns true while photos are uploading. Changing the draft at that point
// would raise m_draftSerial, and addMomentPhotos() would then drop the uploaded files.
bool ChroniclePageState::refusedWhileUploading()
{
    if (!m_uploading)
        return false;
    Q_EMIT notice(kUploadRefusedText);
    return true;
}

void ChroniclePageState::cancelEditing()
{
    if (!refusedWhileUploading())
        resetMomentEditor();
}

void ChroniclePageState::startEditingMoment(const Json &moment)
{
    const std::optional<qint64> id = readIntLoose(jsonAt(moment, "id"));
    if (m_saving || momentIdText(moment).isEmpty() || refusedWhileUploading())
        return;
    // Its save or delete still runs, or its outcome is unknown: an edit would send it again.
    if (const auto held = m_client ? m_client->changes()->statusOf(momentChangeKey(momentIdText(moment))) : std::nullopt) {
        Q_EMIT notice(*held == backend::ChangeStatus::inFlight ? backend::kChangeHeldInFlightText : backend::kChangeHeldUnknownText);
        return;
    }
    // Marks a new draft, so that a save or upload begun for the old one can see that the editor
    // has moved on.
    ++m_draftSerial;
    m_lostDraftKey.reset();
    m_title = textOrFallback(jsonAt(moment, "title"));
    m_content = textOrFallback(jsonAt(moment, "content"));
    m_editingId = id;
    // Weather and place are kept as the moment has them. saveMoment() sends these back for an edit
    // and does not use a fresh lookup, which would describe today and not the day of the moment.
    m_entryWeather = nonBlankText(jsonAt(moment, "weather"));
    m_entryLocation = nonBlankText(jsonAt(moment, "location"));
    m_entryLocationSource = nonBlankText(jsonAt(moment, "locationSource"));
    m_entryLongitude = readDoubleLoose(jsonAt(moment, "longitude"));
    m_entryLatitude = readDoubleLoose(jsonAt(moment, "latitude"));
    m_titleExpanded = true;
    m_mood = momentMood(moment);
    m_tags = readStringList(jsonAt(moment, "tags")).mid(0, kMaxMomentTags);
    if (m_tags.isEmpty())
        m_tags = {QStringLiteral("日常")};
    m_photos = readMapList(jsonAt(moment, "photos")).mid(0, kMaxMomentPhotos);
    // Taken after the caps and the default tag are applied, so opening a moment does not by itself
    // count as a change.
    m_filledDraft = editorDraft();
    Q_EMIT editorChanged();
    Q_EMIT editingStarted();
}

// Returns the editor to the state of a new moment, with the constructor's mood and tag. The
// lookup's result is left alone, since the next new moment may use it.
void ChroniclePageState::resetMomentEditor()
{
    ++m_draftSerial;
    m_lostDraftKey.reset();
    m_title.clear();
    m_content.clear();
    m_editingId.reset();
    m_entryWeather.reset();
    m_entryLocation.reset();
    m_entryLongitude.reset();
    m_entryLatitude.reset();
    m_entryLocationSource.reset();
    m_titleExpanded = false;
    m_mood = QString::fromUtf8(kDefaultMood);
    m_tags = {QStringLiteral("日常")};
    m_photos.clear();
    m_filledDraft = editorDraft();
    Q_EMIT editorChanged();
}

ChroniclePageState::EditorDraft ChroniclePageState::editorDraft() const
{
    return {m_title, m_content, m_mood, m_tags, m_photos};
}

// Tells whether leaving would lose something. An open picker or a running upload counts as typed
// even with equal fields; during a save the answer is no, as the write finishes without the page.
bool ChroniclePageState::hasTypedDraft() const
{
    if (m_saving)
        return false;
    return m_uploading || m_picking || editorDraft() != m_filledDraft;
}

// Sends the editor's content as a new moment or as an edit, depending on m_editingId. Success
// empties the editor, a plain failure keeps the draft for another try, and a lost answer keeps it
// until a read settles the matter.
QCoro::Task<> ChroniclePageState::saveMoment()
{
    if (!m_client || m_saving)
        co_return;
    const QString content = m_content.trimmed();
    if (content.isEmpty()) {
        Q_EMIT notice(QStringLiteral("先写下一点内容再保存。"));
        co_return;
    }
    if (m_uploading || m_picking) {  // the save would leave out the photo on its way
        Q_EMIT notice(QStringLiteral("图片还在上传，上传完成后再保存。"));
        co_return;
    }
    // Set before the first wait, so a second call returns at the top, and cleared only after the
    // reload at the end. The destructor reads it too, to keep the client open for the write.
    m_saving = true;
    Q_EMIT editorChanged();

    // Everything sent is taken now; only a new moment's weather and place may still be on their way.
    QPointer<ChroniclePageState> guard = this;
    const backend::ApiClientPtr client = m_client;
    const AfterClose afterClose = m_afterClose;
    const std::optional<qint64> editingId = m_editingId;
    MomentDraft draft;
    draft.title = m_title;
    draft.content = content;
    draft.mood = m_mood;
    draft.tags = m_tags;
    draft.photos = m_photos;
    if (editingId) {
        draft.weather = m_entryWeather;
        draft.location = m_entryLocation;
        draft.longitude = m_entryLongitude;
        draft.latitude = m_entryLatitude;
        draft.locationSource = m_entryLocationSource;
    }
    // The flight is shared and not reached through the page, so the save can wait for it even
    // after the page closes. An edit has no lookup to wait for.
    const std::shared_ptr<LookupFlight> lookup = editingId ? nullptr : m_runningLookup;
    LookupOutcome found = m_found;
    std::optional<QString> written;  // what to tell once the moment may be in the list
    bool answerLost = false;
    const QString key = momentChangeKey(editingId);
    const quint64 draftSerial = m_draftSerial;
    try {
        if (lookup) {
            co_await LookupFlight::wait(lookup);
            found = lookup->outcome();
        }
        // The source follows from what the lookup found: an address gives "tianditu", a position
        // of 31.2, 121.5 without an address gives "device", and no position leaves it unset.
        if (!editingId) {
            draft.weather = found.weatherCode;
            draft.location = found.resolvedAddress;
            draft.longitude = found.longitude;
            draft.latitude = found.latitude;
            if (!found.resolvedAddress.isEmpty())
                draft.locationSource = QStringLiteral("tianditu");
            else if (found.longitude && found.latitude)
                draft.locationSource = QStringLiteral("device");
        }
        co_await saveMomentBody(client, editingId, momentWrittenForm(draft));
        written = editingId ? QStringLiteral("已更新这一刻。") : QStringLiteral("已刻入编年史。");
    } catch (...) {
        // An answer that never came may hide a written moment: the editor keeps it and stays locked
        // until the reload shows whether it is there.
        answerLost = backend::isAnswerLost(std::current_exception());
        if (answerLost)
            written = backend::kAnswerLostNotice;
        else
            tellWriteOutcome(guard, afterClose, chronicleErrorText(std::current_exception()), ui::SnackTone::error);
    }
    // Set after a success and after a lost answer; a plain failure skips the reload and goes
    // straight to unlocking the editor.
    if (written) {
        const ui::SnackTone writtenTone = answerLost ? ui::SnackTone::error : ui::SnackTone::neutral;
        // For a closed page the pointer is null, so every open page reloads; an open one is left
        // out here and reloads itself below.
        reloadOpenChronicles(guard.data());
        if (!guard) {
            tellWriteOutcome(guard, afterClose, *written, writtenTone);
            co_return;
        }
        if (!answerLost)
            resetMomentEditor();
        else if (m_draftSerial == draftSerial)
            m_lostDraftKey = key;  // the reload's read clears the editor if the server holds it all
        tellWriteOutcome(guard, afterClose, *written, writtenTone);
        // Awaited while m_saving still holds, so the editor is not unlocked before this load has
        // ended.
        co_await loadChronicle();
    }
    if (!guard)
        co_return;
    m_saving = false;
    Q_EMIT editorChanged();
}

// Picks, reads and uploads photos for the current draft in two phases: m_picking covers the dialog
// and the reading, m_uploading the requests. saveMoment() refuses to run during either, so a
// moment is not sent without its photos.
QCoro::Task<> ChroniclePageState::addMomentPhotos(QWidget *pickerParent)
{
    if (!m_client || m_uploading || m_picking || !m_devices.photos)
        co_return;
    QPointer<ChroniclePageState> guard = this;
    const backend::ApiClientPtr client = m_client;
    const std::shared_ptr<ChroniclePhotoPicker> picker = m_devices.photos;
    // Only the files there is room for are read; the button stays off until they are.
    m_picking = true;
    Q_EMIT editorChanged();
    QList<PickedImage> picked;
    try {
        // The limit is the room left, so with two places free only the first two files are read.
        // It is kept at zero or above.
        picked = co_await picker->pickImages(pickerParent, int(qMax<qsizetype>(0, kMaxMomentPhotos - m_photos.size())));
    } catch (...) {
        picked.clear();
    }
    if (!guard)
        co_return;
    m_picking = false;
    Q_EMIT editorChanged();
    if (const std::optional<QString> leftOut = leftOutPhotosText(picked))
        Q_EMIT notice(*leftOut);
    if (picked.isEmpty())
        co_return;
    // Worked out again, because photos may have been removed or another moment opened while the
    // dialog was up.
    const qsizetype room = kMaxMomentPhotos - m_photos.size();
    if (room <= 0 || m_uploading)
        co_return;
    m_uploading = true;
    const quint64 draft = m_draftSerial;
    Q_EMIT editorChanged();

    // Collected apart and joined to m_photos after the loop, so the draft check covers them all
    // and a failed upload adds none of them.
    QList<Json> added;
    try {
        for (PickedImage &image : picked.mid(0, room)) {
            if (!image.bytes)
                continue;
            // One stamp serves both the upload and the photo's record, so the two agree; it must
            // not be read from the clock a second time.
            const qint64 micros = m_micros();
            const Json data = co_await uploadMomentPhoto(client, image.name, std::move(*image.bytes), micros);
            added.append(makeMomentPhoto(data, image.name, micros));
            // A closed page ends the loop here, and the remaining files are not uploaded.
            if (!guard)
                co_return;
        }
        if (guard && m_draftSerial != draft) {
            Q_EMIT notice(QStringLiteral("编辑的记录已更换，刚上传的图片未添加。"), ui::SnackTone::error);
        } else if (guard) {
            m_photos.append(added);
            m_photos = m_photos.mid(0, kMaxMomentPhotos);
        }
    } catch (...) {
        if (guard)
            Q_EMIT notice(chronicleErrorText(std::current_exception()), ui::SnackTone::error);
    }
    if (!guard)
        co_return;
    m_uploading = false;
    Q_EMIT editorChanged();
}

void ChroniclePageState::removeMomentPhoto(int index)
{
    if (index < 0 || index >= m_photos.size())
        return;
    m_photos.removeAt(index);
    Q_EMIT editorChanged();
}

// Runs at most one lookup at a time: a call during a running one just waits for it, even with
// force. Otherwise a lookup is made once, and force repeats it.
QCoro::Task<> ChroniclePageState::ensureWeatherAndLocation(bool force)
{
    if (!m_client)
        co_return;
    if (m_runningLookup) {
        co_await LookupFlight::wait(m_runningLookup);
        co_return;
    }
    if (m_lookupAttempted && !force)
        co_return;
    auto flight = std::make_shared<LookupFlight>();
    // Registered before the fetch begins, so that a call or a save arriving meanwhile joins this
    // flight.
    m_runningLookup = flight;
    co_await fetchWeatherAndLocation(flight);
}

// Gets the position first and then weather and address from it. Each failure turns into a
// fall-back value, so the flight ends with an outcome even if nothing was found.
QCoro::Task<> ChroniclePageState::fetchWeatherAndLocation(std::shared_ptr<LookupFlight> flight)
{
    QPointer<ChroniclePageState> guard = this;
    const backend::ApiClientPtr client = m_client;
    const std::shared_ptr<ChroniclePositionSource> source = m_devices.position;
    m_lookupRunning = true;
    m_lookupAttempted = true;
    m_weatherText = QStringLiteral("正在获取天气");
    m_locationText = QStringLiteral("正在获取位置");
    Q_EMIT editorChanged();

    std::optional<DevicePosition> position;
    QString locationText;
    try {
        if (!source)
            throw ChronicleLocationError(QString::fromUtf8(kLocationServicesOff));
        // On failure the position stays empty and only the text for the place is set; the weather
        // is still asked for, without a position.
        position = co_await source->currentPosition();
    } catch (const ChronicleLocationError &error) {
        locationText = error.text();
    } catch (...) {
        locationText = QString::fromUtf8(kLocationUnavailable);
    }

    // The weather and the address at the same time; a failure of either is its own fall-back.
    auto weatherTask = [](backend::ApiClientPtr client, std::optional<DevicePosition> position) -> QCoro::Task<WeatherReading> {
        try {
            co_return co_await fetchCurrentWeather(client, position);
        } catch (...) {
            co_return WeatherReading{QString(), QString::fromUtf8(kWeatherUnavailable)};
        }
    }(client, position);
    auto addressTask = [](backend::ApiClientPtr client, std::optional<DevicePosition> position) -> QCoro::Task<QString> {
        if (!position)
            co_return QString();
        try {
            co_return co_await resolveMomentAddress(client, *position);
        } catch (...) {
            co_return QString();
        }
    }(client, position);
    // Both tasks are already running by now, so awaiting them in turn takes about as long as the
    // slower one.
    const WeatherReading weather = co_await std::move(weatherTask);
    const QString address = co_await std::move(addressTask);

    LookupOutcome found;
    found.weatherCode = weather.code;
    if (position) {
        found.longitude = position->longitude;
        found.latitude = position->latitude;
        found.resolvedAddress = address;
    }
    if (guard) {
        m_found = found;
        m_weatherText = weather.text;
        // Shows the address if there is one, "位置已获取" for a position without an address, and the
        // reason for the failure if there is no position.
        m_locationText = position ? (address.isEmpty() ? QStringLiteral("位置已获取") : address) : locationText;
        m_lookupRunning = false;
        if (m_runningLookup == flight)
            m_runningLookup.reset();
        Q_EMIT editorChanged();
    }
    // Done outside the check, since a save may still wait on this flight after its page closed. It
    // comes last, so that those who wait on an open page find its fields already updated.
    flight->finish(std::move(found));
}

}  // namespace kestrin::chronicle

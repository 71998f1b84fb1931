/*
 * Shows a form for a plain text mail and turns what it holds into a message file in the outbox or
 * drafts folder under the container's home. Until the view is loaded the recipients, subject and
 * body live in plain members; loadView copies them into the fields, and from then on the getters
 * read the fields. Sending and saving share one path that checks the addresses, builds headers and
 * an encoded body, and writes the file. Every outcome, cancelling included, ends in finish, which
 * tells the delegate once. The sender address and the mail counter are shared by all composers.
 */
#include "Platform/UI/MailComposeViewController.h"

#include "Platform/Foundation/Container.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Label.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/TextView.h"
#include "Platform/UI/View.h"

#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <system_error>

namespace plat {

namespace {

constexpr double MailBarHeight = 64;
constexpr double MailFieldHeight = 44;
constexpr double MailMargin = 15;

// Guards the sender address, which belongs to the process and not to one composer.
std::mutex s_senderMutex;
std::string s_senderAddress = "mobile@localhost";
// Counts up for each message that passes the recipient checks, so two made within the same second
// still get different Message-IDs.
std::atomic<unsigned long> s_mailCounter { 0 };

std::vector<std::string> splitRecipients(const std::string& text)
{
    std::vector<std::string> recipients;
    std::string current;
    auto flush = [&] {
        auto first = current.find_first_not_of(" \t");
        auto last = current.find_last_not_of(" \t");
        if (first != std::string::npos)
            recipients.push_back(current.substr(first, last - first + 1));
        current.clear();
    };
    for (char c : text) {
        if (c == ',' || c == ';')
            flush();
        else
            current += c;
    }
    // The last piece has no separator after it, so it is taken here.
    flush();
    return recipients;
}

// Joins with a comma and a space, a form that splitRecipients takes apart again. It serves both
// the text field and the To header.
std::string joinRecipients(const std::vector<std::string>& recipients)
{
    std::string text;
    for (const auto& recipient : recipients)
        text += (text.empty() ? "" : ", ") + recipient;
    return text;
}

/// The subject on one line: a line break in it would end the header and start another.
std::string oneLine(std::string text)
{
    // Replaces one character by one, so a CRLF pair becomes two spaces.
    for (char& c : text) {
        if (c == '\r' || c == '\n' || c == '\t')
            c = ' ';
    }
    return text;
}

// False for control characters as well as for bytes from 0x80 up, so either sends a header value
// through base64. Empty text counts as plain.
bool isPlainASCII(std::string_view text)
{
    for (unsigned char c : text) {
        if (c >= 0x80 || c < 0x20)
            return false;
    }
    return true;
}

// Packs three bytes into 24 bits and reads them as four groups of six. One or two bytes left at
// the end are filled up with zero bits and marked with equals signs: "M" gives "TQ==" and "Ma"
// gives "TWE=".
std::string base64(std::string_view bytes)
{
    static constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts to unsigned char matter: a negative char would be sign-extended and spoil the
        // bits above it. With v at most 24 bits wide, v >> 18 is below 64 and needs no mask.
        unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
        out += { Alphabet[v >> 18], Alphabet[(v >> 12) & 63], Alphabet[(v >> 6) & 63], Alphabet[v & 63] };
    }
    if (i + 1 == bytes.size()) {
        unsigned v = (unsigned char)bytes[i] << 16;
        out += { Alphabet[v >> 18], Alphabet[(v >> 12) & 63], '=', '=' };
    } else if (i + 2 == bytes.size()) {
        unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
        out += { Alphabet[v >> 18], Alphabet[(v >> 12) & 63], Alphabet[(v >> 6) & 63], '=' };
    }
    return out;
}

/// A header value as RFC 2047 asks when it is not plain ASCII.
std::string headerText(const std::string& text)
{
    // The two UTF-8 bytes C3 A9, for instance, become =?UTF-8?B?w6k=?= in the header.
    return isPlainASCII(text) ? text : "=?UTF-8?B?" + base64(text) + "?=";
}

/// The message text as quoted-printable (RFC 2045): lines of at most 76 characters, CRLF line
/// ends, so any text makes a valid message whatever its line lengths or bytes.
std::string quotedPrintable(std::string_view text)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    std::size_t lineLength = 0;
    auto put = [&](std::string_view piece) {
        // Breaks at 75 to leave room for the "=" of the soft line break as the 76th character.
        // Pieces are put whole, so an encoded byte is never split: at length 73 its three
        // characters would reach 76, and the break comes first.
        if (lineLength + piece.size() > 75) {
            out += "=\r\n";
            lineLength = 0;
        }
        out += piece;
        lineLength += piece.size();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Both LF and CRLF count as a line end and come out as CRLF. A CR on its own is not one
        // and is encoded further down as =0D.
        if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            if (c == '\r')
                ++i;
            // Trailing white space would be lost in transit: encode it.
            if (!out.empty() && lineLength > 0 && (out.back() == ' ' || out.back() == '\t')) {
                const char last = out.back();
                // The character is taken back out and its length undone before the encoded form
                // goes through put, which may still need a soft break: at length 75 it falls to
                // 74, and three more do not fit.
                out.pop_back();
                --lineLength;
                const char encoded[] = { '=', Hex[(unsigned char)last >> 4], Hex[(unsigned char)last & 15], 0 };
                put(encoded);
            }
            out += "\r\n";
            lineLength = 0;
            continue;
        }
        const bool literal = (c >= 33 && c <= 126 && c != '=') || c == ' ' || c == '\t';
        // A line starting with "." could end the message in a transfer that uses dot-stuffing.
        if (literal && !(c == '.' && lineLength == 0)) {
            const char one[] = { char(c), 0 };
            put(one);
        } else {
            const char encoded[] = { '=', Hex[c >> 4], Hex[c & 15], 0 };
            put(encoded);
        }
    }
    return out;
}

// Formats the date header in UTC, which is why the offset is the fixed +0000. The day and month
// names come from the tables here, so the process's locale does not change them.
std::string rfc5322Date(Date date)
{
    static constexpr const char* Days[] = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
    static constexpr const char* Months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    // Rounds down also before 1970: -0.5 becomes -1, where a bare cast would give 0.
    const std::time_t seconds = static_cast<std::time_t>(std::floor(date.timeIntervalSince1970()));
    std::tm parts {};
    gmtime_r(&seconds, &parts);
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d +0000", Days[parts.tm_wday], parts.tm_mday, Months[parts.tm_mon],
        parts.tm_year + 1900, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

// A UTC stamp to the second, with digits and one hyphen only, so it fits both a file name and a
// Message-ID. Names sort by time as long as the year has four digits.
std::string fileStamp(Date date)
{
    const std::time_t seconds = static_cast<std::time_t>(std::floor(date.timeIntervalSince1970()));
    std::tm parts {};
    gmtime_r(&seconds, &parts);
    char text[32];
    // tm_mon counts from 0 and tm_year from 1900, hence the two sums.
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
        parts.tm_min, parts.tm_sec);
    return text;
}

std::shared_ptr<Label> makeFieldLabel(const std::string& text, double y)
{
    auto label = Label::create({ MailMargin, y, 70, MailFieldHeight });
    label->setText(text);
    label->setFont(Font::system(15));
    label->setTextColor(Color::fromWhite(0.55));
    return label;
}

}

std::string MailComposeViewController::senderAddress()
{
    // The lock covers the copy made for the return value, so a caller never reads the string while
    // another thread replaces it.
    std::lock_guard lock(s_senderMutex);
    return s_senderAddress;
}

// Takes any text unchecked; write tests it when it builds the From header.
void MailComposeViewController::setSenderAddress(std::string address)
{
    std::lock_guard lock(s_senderMutex);
    s_senderAddress = std::move(address);
}

// Accepts a bare address only, with no display name, quotes or spaces. As line breaks and commas
// are refused too, a recipient that passes stays one entry on one header line.
bool MailComposeViewController::isValidAddress(std::string_view text)
{
    const auto at = text.find('@');
    // Needs exactly one "@" with something on both sides. The front, back and at - 1 reads further
    // down rely on neither side being empty.
    if (at == std::string_view::npos || at == 0 || at + 1 >= text.size() || text.find('@', at + 1) != std::string_view::npos)
        return false;
    if (text.size() > 254)
        return false;
    for (std::size_t i = 0; i < at; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The local part's plain characters (RFC 5322 atext and dots), nothing quoted.
        const bool plain = std::isalnum(c) || std::string_view("!#$%&'*+-/=?^_`{|}~.").find(char(c)) != std::string_view::npos;
        // isalnum depends on the locale and may accept bytes above ASCII, so those are refused
        // separately.
        if (!plain || c >= 0x80)
            return false;
    }
    const std::string_view host = text.substr(at + 1);
    // An empty label is refused wherever it stands: at the start, at the end or between two dots.
    if (host.front() == '.' || host.back() == '.' || host.front() == '-' || host.find("..") != std::string_view::npos)
        return false;
    for (unsigned char c : host) {
        if (!(std::isalnum(c) || c == '.' || c == '-') || c >= 0x80)
            return false;
    }
    // Dots inside the local part are fine, but not as its first or last character.
    return text.front() != '.' && text[at - 1] != '.';
}

std::shared_ptr<MailComposeViewController> MailComposeViewController::create() { return std::make_shared<MailComposeViewController>(); }

MailComposeViewController::MailComposeViewController() = default;
MailComposeViewController::~MailComposeViewController() = default;

std::vector<std::string> MailComposeViewController::toRecipients() const
{
    // Once the field exists its text decides, so what the user typed wins over the list set
    // before.
    return m_toField ? splitRecipients(m_toField->text()) : m_recipients;
}

void MailComposeViewController::setToRecipients(std::vector<std::string> recipients)
{
    // Kept in the member as well, since loadView fills the field from it when the view is not
    // loaded yet.
    m_recipients = std::move(recipients);
    if (m_toField)
        m_toField->setText(joinRecipients(m_recipients));
}

std::string MailComposeViewController::subject() const { return m_subjectField ? m_subjectField->text() : m_subject; }

void MailComposeViewController::setSubject(std::string subject)
{
    m_subject = std::move(subject);
    if (m_subjectField)
        m_subjectField->setText(m_subject);
}

std::string MailComposeViewController::messageBody() const { return m_bodyView ? m_bodyView->text() : m_body; }

void MailComposeViewController::setMessageBody(std::string body)
{
    m_body = std::move(body);
    if (m_bodyView)
        m_bodyView->setText(m_body);
}

// Lays out a bar, two field rows and the body from top to bottom, with y as the running edge: 64
// below the bar, 108 after the first row, 152 after the second. The widths come from the screen,
// and the autoresizing masks adapt them afterwards.
void MailComposeViewController::loadView()
{
    const Rect screen = Screen::mainBounds();
    auto root = View::create(screen);
    root->setBackgroundColor(Color::white());
    setView(root);
    // The button actions get a weak pointer: the controller owns the buttons, so a strong one
    // would close an ownership cycle.
    std::weak_ptr<MailComposeViewController> self = std::static_pointer_cast<MailComposeViewController>(shared_from_this());

    auto bar = View::create({ 0, 0, screen.width(), MailBarHeight });
    bar->setBackgroundColor(Color::fromWhite(0.97));
    bar->setAutoresizingMask(AutoresizingFlexibleWidth);
    root->addSubview(bar);
    // The bar's controls fill its lower 44 points, which leaves 20 free above them.
    const double barTop = MailBarHeight - MailFieldHeight;
    auto title = Label::create({ 80, barTop, screen.width() - 160, MailFieldHeight });
    title->setText("New Message");
    title->setFont(Font::system(17, Font::Weight::Medium));
    title->setTextAlignment(TextAlignment::Center);
    title->setAutoresizingMask(AutoresizingFlexibleWidth);
    bar->addSubview(title);
    m_cancelButton = Button::create(Button::Type::System);
    m_cancelButton->setFrame({ 0, barTop, 80, MailFieldHeight });
    m_cancelButton->setTitle("Cancel");
    m_cancelButton->setAccessibilityLabel("Cancel");
    m_cancelButton->addTarget(self, [](MailComposeViewController& composer) { composer.cancel(); }, ControlEventTouchUpInside);
    bar->addSubview(m_cancelButton);
    m_sendButton = Button::create(Button::Type::System);
    m_sendButton->setFrame({ screen.width() - 80, barTop, 80, MailFieldHeight });
    m_sendButton->setTitle("Send");
    m_sendButton->titleLabel()->setFont(Font::system(17, Font::Weight::Bold));
    m_sendButton->setAccessibilityLabel("Send");
    m_sendButton->setAutoresizingMask(AutoresizingFlexibleLeftMargin);
    m_sendButton->addTarget(self, [](MailComposeViewController& composer) { composer.send(); }, ControlEventTouchUpInside);
    bar->addSubview(m_sendButton);

    const double fieldLeft = MailMargin + 70;
    const double fieldWidth = screen.width() - fieldLeft - MailMargin;
    double y = MailBarHeight;
    // The field is passed by reference, so each call sets the member that the getters and setters
    // test for. Filling it with the stored text carries over values set before loading.
    auto addRow = [&](const char* caption, std::shared_ptr<TextField>& field, const std::string& text) {
        root->addSubview(makeFieldLabel(caption, y));
        field = TextField::create({ fieldLeft, y, fieldWidth, MailFieldHeight });
        field->setFont(Font::system(15));
        field->setText(text);
        field->setAutoresizingMask(AutoresizingFlexibleWidth);
        root->addSubview(field);
        auto line = View::create({ MailMargin, y + MailFieldHeight - 0.5, screen.width() - MailMargin, 0.5 });
        line->setBackgroundColor(Color::fromWhite(0.8));
        line->setAutoresizingMask(AutoresizingFlexibleWidth);
        root->addSubview(line);
        y += MailFieldHeight;
    };
    addRow("To:", m_toField, joinRecipients(m_recipients));
    addRow("Subject:", m_subjectField, m_subject);
    // Starts 8 points below the last row and ends 8 above the bottom: at y = 152 on a 568 point
    // screen it runs from 160 for 400 points, to 560.
    m_bodyView = TextView::create({ MailMargin, y + 8, screen.width() - 2 * MailMargin, screen.height() - y - 16 });
    m_bodyView->setFont(Font::system(15));
    m_bodyView->setText(m_body);
    m_bodyView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    root->addSubview(m_bodyView);
}

void MailComposeViewController::send() { write(OutboxFolderName, MailComposeResult::Sent); }

void MailComposeViewController::saveDraft() { write(DraftsFolderName, MailComposeResult::Saved); }

void MailComposeViewController::cancel() { finish(MailComposeResult::Cancelled, std::nullopt); }

// Does the work of both send and saveDraft; success is the result reported if all goes well, and
// also tells the two apart. Each failure goes through finish as well, so it ends the composer just
// as a success does.
void MailComposeViewController::write(const char* folderName, MailComposeResult success)
{
    if (m_finished)
        return;
    const auto recipients = toRecipients();
    // Only sending needs a recipient. A draft without one is written with no To header.
    if (success == MailComposeResult::Sent && recipients.empty()) {
        finish(MailComposeResult::Failed, Error::make(ErrorDomain, NoRecipient, "The message has no recipient."));
        return;
    }
    // Applies to drafts too: one bad address stops the whole message before anything is written.
    for (const auto& recipient : recipients) {
        if (!isValidAddress(recipient)) {
            finish(MailComposeResult::Failed, Error::make(ErrorDomain, InvalidRecipient, "A recipient is not a mail address."));
            return;
        }
    }
    const Date now = Date::now();
    const unsigned long serial = ++s_mailCounter;
    const std::string sender = senderAddress();
    std::string message;
    message += "Date: " + rfc5322Date(now) + "\r\n";
    // A sender that is not a valid address is replaced by the default, so what was set cannot
    // break the header.
    message += "From: " + (isValidAddress(sender) ? sender : std::string("mobile@localhost")) + "\r\n";
    if (!recipients.empty())
        message += "To: " + joinRecipients(recipients) + "\r\n";
    // Line breaks are turned into spaces first, so a subject of several ASCII lines stays readable
    // text and is not encoded.
    message += "Subject: " + headerText(oneLine(subject())) + "\r\n";
    message += "Message-ID: <" + fileStamp(now) + "." + std::to_string(serial) + "@veldrin.localhost>\r\n";
    message += "MIME-Version: 1.0\r\n";
    message += "Content-Type: text/plain; charset=utf-8\r\n";
    message += "Content-Transfer-Encoding: quoted-printable\r\n";
    // The empty line ends the headers; everything after it is body.
    message += "\r\n";
    message += quotedPrintable(messageBody());
    // Ends the last line if the text did not. An empty body adds nothing here, as the message then
    // already ends with the empty line.
    if (!message.ends_with("\r\n"))
        message += "\r\n";

    const auto folder = Container::current().home() / folderName;
    std::filesystem::path file;
    std::error_code ignored;
    // The counter starts again with each process, so a name may be taken already: if the one
    // ending in -1 exists, -2 is tried. When exists fails it answers false, which ends the loop
    // and leaves the error to the write below.
    for (unsigned long n = serial;; ++n) {
        file = folder / (fileStamp(now) + "-" + std::to_string(n) + ".eml");
        if (!std::filesystem::exists(file, ignored))
            break;
    }
    // The folder comes first, as the file cannot be written without it; if that fails, the write
    // is not tried.
    if (!files::createDirectories(folder) || !files::writeAtomically(file, message, true)) {
        log::error("mail composer: cannot write " + file.string());
        finish(MailComposeResult::Failed, Error::make(ErrorDomain, CannotWrite, "The message could not be kept."));
        return;
    }
    // Set before finish, so the path is in place when the delegate is called.
    m_writtenFile = file;
    finish(success, std::nullopt);
}

// The single way out, which reports at most once. Later calls, such as a cancel after a send, do
// nothing.
void MailComposeViewController::finish(MailComposeResult result, std::optional<Error> error)
{
    if (m_finished)
        return;
    // Set before the delegate runs, so a call back into cancel or send from there returns at once.
    m_finished = true;
    // The delegate may drop the last other reference to this controller; this one keeps it alive
    // until the call returns.
    auto keep = shared_from_this();
    if (auto delegate = m_delegate.lock())
        delegate->mailComposeControllerDidFinish(*this, result, error);
}

}

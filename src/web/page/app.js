// The browser player's page. Everything a participant wrote reaches the page as JSON and is put
// into the document as text (textContent), never as markup.
"use strict";

const TEXTS = {
  ja: {
    namePrompt: "あなたの名前", join: "参加", send: "送信", participants: "参加者",
    character: "キャラクター", speakAs: "キャラクターとして話す", importCharacter: "キャラクターの読み込み",
    import: "読み込み", all: "すべて", newLines: "新しい行 ↓", connecting: "接続中…",
    connected: "接続しました", lost: "接続が切れました。再接続します…", reveal: "公開",
    ended: "テーブルは終了しました",
    takenOver: "このテーブルは別のページで開かれました",
    whisper: "《秘話》", gm: "★", tooFast: "送信が速すぎます。少し待ってください",
    badRequest: "受け付けられない要求です", noName: "名前を入力してください",
    importHint: "キャラクターシートのクリップボード JSON、またはチャットパレットを貼り付けてください",
    noCharacter: "(なし)", you: "あなた: ",
  },
  en: {
    namePrompt: "Your name", join: "Join", send: "Send", participants: "Participants",
    character: "Character", speakAs: "Speak as the character", importCharacter: "Import a character",
    import: "Import", all: "All", newLines: "New lines ↓", connecting: "Connecting…",
    connected: "Connected", lost: "Connection lost. Reconnecting…", reveal: "Reveal",
    ended: "The table has ended",
    takenOver: "The table was opened in another page",
    whisper: "《秘話》", gm: "★", tooFast: "Sending too fast; wait a moment",
    badRequest: "The request was not accepted", noName: "Enter a name",
    importHint: "Paste a character sheet's clipboard JSON or a chat palette",
    noCharacter: "(none)", you: "You: ",
  },
};

const language = (navigator.languages && navigator.languages[0] || navigator.language || "ja")
  .toLowerCase().startsWith("en") ? "en" : "ja";
const text = TEXTS[language];
document.documentElement.lang = language;

const MAX_LINES = 5000;
const MAX_HISTORY = 100;
const RECONNECT_DELAYS = [1000, 2000, 4000, 8000, 16000, 30000];
const NAME_KEY = "tablelink.name";
// The seat's token lives as long as the tab: a reload or a dropped connection comes back to the
// same seat, another tab or browser sits down anew.
const SEAT_KEY = "tablelink.seat";

const $ = (id) => document.getElementById(id);
const els = {
  nameForm: $("name-form"), nameInput: $("name-input"), table: $("table"), status: $("status"),
  me: $("me"), tabs: $("tabs"), log: $("log"), newLines: $("new-lines"), entryForm: $("entry-form"),
  entry: $("entry"), users: $("users"), characterName: $("character-name"), speakAs: $("speak-as"),
  palette: $("palette"), characterText: $("character-text"), characterImport: $("character-import"),
};

const state = {
  socket: null, name: "", joinedOnce: false, reconnectTry: 0, reconnectTimer: null,
  tabs: [], selectedTab: -1, unread: new Map(), users: [], gm: -1, me: "",
  history: [], historyAt: 0, unseen: 0, tableEnded: false, takenOver: false, seen: 0,
};

function storedSeat() {
  try { return sessionStorage.getItem(SEAT_KEY) || ""; } catch (e) { return ""; }
}

function storeSeat(token) {
  try { sessionStorage.setItem(SEAT_KEY, token); } catch (e) { /* none kept: joins anew */ }
}

for (const node of document.querySelectorAll("[data-text]"))
  node.textContent = text[node.dataset.text] || "";
els.characterText.placeholder = text.importHint;
els.characterName.textContent = text.noCharacter;

function setStatus(words, lost) {
  els.status.textContent = words;
  els.status.classList.toggle("lost", !!lost);
}

// --- the socket -------------------------------------------------------------------------------

function socketUrl() {
  return (location.protocol === "https:" ? "wss://" : "ws://") + location.host + "/socket";
}

function connect() {
  clearTimeout(state.reconnectTimer);
  setStatus(text.connecting, state.joinedOnce);
  const socket = new WebSocket(socketUrl());
  state.socket = socket;
  socket.addEventListener("open", () => {
    const request = { t: "join", name: state.name };
    const seat = storedSeat();
    if (seat) { request.seat = seat; request.seen = state.seen; }
    socket.send(JSON.stringify(request));
  });
  socket.addEventListener("message", (event) => {
    let message;
    try { message = JSON.parse(event.data); } catch (e) { return; }
    if (message && typeof message.t === "string") handle(message);
  });
  socket.addEventListener("close", () => {
    if (state.socket !== socket) return;
    state.socket = null;
    // A table that ended is not tried again; reloading the page joins the next one. A seat
    // another page came back to is that page's now.
    if (state.tableEnded || state.takenOver) {
      setStatus(state.tableEnded ? text.ended : text.takenOver, true);
      return;
    }
    setStatus(text.lost, true);
    const delay = RECONNECT_DELAYS[Math.min(state.reconnectTry, RECONNECT_DELAYS.length - 1)];
    state.reconnectTry += 1;
    state.reconnectTimer = setTimeout(connect, delay);
  });
}

function send(request) {
  if (state.socket && state.socket.readyState === WebSocket.OPEN) {
    state.socket.send(JSON.stringify(request));
    return true;
  }
  return false;
}

function handle(message) {
  switch (message.t) {
  case "line": addLine(message); break;
  case "users": showUsers(message); break;
  case "tabs": showTabs(Array.isArray(message.names) ? message.names.map(String) : []); break;
  case "character": showCharacter(message); break;
  case "refused": addNotice(message.code ? (text[message.code] || message.code) : String(message.text || "")); break;
  case "seat": if (typeof message.token === "string") storeSeat(message.token); break;
  case "closed": // the close event follows
    state.tableEnded = message.ended === true;
    state.takenOver = message.takenOver === true;
    break;
  }
}

// --- the log ----------------------------------------------------------------------------------

function atBottom() {
  return els.log.scrollHeight - els.log.scrollTop - els.log.clientHeight < 24;
}

function scrollToEnd() {
  els.log.scrollTop = els.log.scrollHeight;
  state.unseen = 0;
  els.newLines.hidden = true;
}

function lineTab(line) {
  return Number.isInteger(line.tab) && line.tab >= 0 ? line.tab : 0;
}

// A line said before the player came, while its page was away or sent again after a reload is
// shown, never counted as new.
function addLine(line) {
  const follow = atBottom();
  if (Number.isInteger(line.n) && line.n > state.seen) state.seen = line.n;
  const earlier = line.again === true || line.origin === "history" || line.origin === "missed";
  const row = document.createElement("div");
  row.className = "line " + String(line.kind || "chat");
  if (line.origin === "history" || line.origin === "missed") row.classList.add("earlier");
  row.dataset.tab = String(lineTab(line));
  const time = document.createElement("span");
  time.className = "time";
  time.textContent = String(line.time || "");
  row.append(time);
  if (line.whisperTo) {
    row.classList.add("whisper");
    const mark = document.createElement("span");
    mark.className = "whisper-mark";
    mark.textContent = text.whisper;
    row.append(mark);
  }
  if (typeof line.speaker === "string") {
    const speaker = document.createElement("span");
    speaker.className = "speaker";
    speaker.textContent = line.speaker;
    if (typeof line.colour === "string") speaker.style.color = line.colour;
    row.append(speaker, document.createTextNode(" : "));
  }
  const words = document.createElement("span");
  words.className = "words";
  words.textContent = String(line.text || "");
  if (typeof line.textColour === "string") words.style.color = line.textColour;
  row.append(words);
  if (typeof line.sealMark === "string") {
    const seal = document.createElement("span");
    seal.className = line.verified === false ? "seal mismatch" : "seal";
    seal.textContent = line.sealMark;
    row.append(seal);
  }
  const secret = /\[シークレット #(\d+)\]/.exec(String(line.text || ""));
  if (secret && line.speaker === "DiceBot") {
    const reveal = document.createElement("button");
    reveal.type = "button";
    reveal.className = "reveal";
    reveal.textContent = text.reveal;
    reveal.addEventListener("click", () => send({ t: "say", text: "OPEN#" + secret[1], tab: speakingTab() }));
    row.append(reveal);
  }
  if (!shownInSelectedTab(row)) row.classList.add("hidden-by-tab");
  els.log.append(row);
  while (els.log.childElementCount > MAX_LINES) els.log.firstElementChild.remove();
  if (!earlier) countUnread(lineTab(line));
  if (follow) {
    scrollToEnd();
  } else if (!earlier && !row.classList.contains("hidden-by-tab")) {
    state.unseen += 1;
    els.newLines.textContent = text.newLines + " (" + state.unseen + ")";
    els.newLines.hidden = false;
  }
}

function addNotice(words) {
  addLine({ kind: "notice", text: words, time: new Date().toTimeString().slice(0, 8), tab: -1 });
}

els.log.addEventListener("scroll", () => { if (atBottom()) scrollToEnd(); });
els.newLines.addEventListener("click", scrollToEnd);

// --- tabs -------------------------------------------------------------------------------------

function shownInSelectedTab(row) {
  return state.selectedTab < 0 || row.classList.contains("notice") ||
    Number(row.dataset.tab) === state.selectedTab;
}

function speakingTab() {
  return state.selectedTab < 0 ? 0 : state.selectedTab;
}

function countUnread(tab) {
  if (state.selectedTab < 0 || tab === state.selectedTab) return;
  state.unread.set(tab, (state.unread.get(tab) || 0) + 1);
  drawTabs();
}

function showTabs(names) {
  state.tabs = names;
  if (state.selectedTab >= names.length) state.selectedTab = -1;
  state.unread.clear();
  drawTabs();
  applyTab();
}

function drawTabs() {
  const buttons = [];
  const add = (index, label) => {
    const button = document.createElement("button");
    button.type = "button";
    button.setAttribute("role", "tab");
    button.setAttribute("aria-selected", String(index === state.selectedTab));
    button.dataset.tab = String(index);
    button.textContent = label;
    const unread = state.unread.get(index) || 0;
    if (unread > 0 && index !== state.selectedTab) {
      const count = document.createElement("span");
      count.className = "unread";
      count.textContent = String(unread);
      button.append(count);
    }
    button.addEventListener("click", () => {
      state.selectedTab = index;
      // All the tabs show every line: nothing is left unread.
      if (index < 0) state.unread.clear(); else state.unread.delete(index);
      drawTabs();
      applyTab();
      els.entry.focus();
    });
    buttons.push(button);
  };
  add(-1, text.all);
  state.tabs.forEach((name, index) => add(index, name));
  els.tabs.replaceChildren(...buttons);
}

function applyTab() {
  for (const row of els.log.children)
    row.classList.toggle("hidden-by-tab", !shownInSelectedTab(row));
  scrollToEnd();
}

// --- participants -----------------------------------------------------------------------------

function showUsers(message) {
  if (state.reconnectTry > 0 || !state.joinedOnce) setStatus(text.connected, false);
  state.reconnectTry = 0;
  state.joinedOnce = true;
  state.users = Array.isArray(message.names) ? message.names.map(String) : [];
  state.gm = Number.isInteger(message.gm) ? message.gm : -1;
  state.me = String(message.me || "");
  els.me.textContent = state.me ? text.you + state.me : "";
  const items = state.users.map((name, row) => {
    const item = document.createElement("li");
    item.textContent = (row === state.gm ? text.gm + " " : "") + name;
    if (name === state.me) item.classList.add("me");
    item.title = "@" + name;
    item.addEventListener("click", () => {
      els.entry.value = "@" + name + " " + els.entry.value.replace(/^@\S+ /, "");
      els.entry.focus();
    });
    return item;
  });
  els.users.replaceChildren(...items);
}

// --- the entry --------------------------------------------------------------------------------

els.entryForm.addEventListener("submit", (event) => {
  event.preventDefault();
  const typed = els.entry.value;
  if (typed.trim() === "") return;
  if (!send({ t: "say", text: typed, tab: speakingTab() })) return;
  if (state.history[state.history.length - 1] !== typed) state.history.push(typed);
  if (state.history.length > MAX_HISTORY) state.history.shift();
  state.historyAt = state.history.length;
  els.entry.value = "";
});

els.entry.addEventListener("keydown", (event) => {
  if (event.key !== "ArrowUp" && event.key !== "ArrowDown") return;
  if (event.isComposing || state.history.length === 0) return;
  event.preventDefault();
  const step = event.key === "ArrowUp" ? -1 : 1;
  state.historyAt = Math.max(0, Math.min(state.history.length, state.historyAt + step));
  els.entry.value = state.history[state.historyAt] || "";
});

// --- the character ----------------------------------------------------------------------------

function showCharacter(message) {
  els.characterName.textContent = String(message.name || "");
  els.speakAs.checked = message.speaking !== false;
  const lines = Array.isArray(message.palette) ? message.palette.map(String) : [];
  els.palette.replaceChildren(...lines.map((line) => {
    const item = document.createElement("li");
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = line;
    button.addEventListener("click", () => { els.entry.value = line; els.entry.focus(); });
    item.append(button);
    return item;
  }));
  els.characterText.value = "";
  els.characterText.closest("details").open = false;
}

els.characterImport.addEventListener("click", () => {
  if (els.characterText.value.trim() !== "") send({ t: "character", text: els.characterText.value });
});
els.speakAs.addEventListener("change", () => send({ t: "speakAs", on: els.speakAs.checked }));

// --- joining ----------------------------------------------------------------------------------

function join(name) {
  state.name = name;
  try { localStorage.setItem(NAME_KEY, name); } catch (e) { /* private windows keep none */ }
  els.nameForm.hidden = true;
  els.table.hidden = false;
  drawTabs();
  connect();
  els.entry.focus();
}

els.nameForm.addEventListener("submit", (event) => {
  event.preventDefault();
  const name = els.nameInput.value.trim();
  if (name !== "") join(name);
});

let remembered = "";
try { remembered = localStorage.getItem(NAME_KEY) || ""; } catch (e) { remembered = ""; }
els.nameInput.value = remembered;
// A reload of a page that sat at the table goes back to its seat without asking again.
if (remembered !== "" && storedSeat() !== "") join(remembered); else els.nameInput.focus();

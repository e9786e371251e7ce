-- Keeps the rooms as the game server says: which exist, who may enter each, with what affiliation and under which
-- nickname. It reads the file that the game server writes, each half second, before anyone enters a room and whenever
-- the game server asks, and nothing said over XMPP changes who belongs to a room or how it is set up. It also stamps
-- every room message with the real address of its sender, in place of anything the sender wrote there, and says in the
-- rooms what the game's bots and the game itself say.
local json = require "util.json";
local st = require "util.stanza";
local id = require "util.id";
local jid_bare = require "util.jid".bare;
local jid_split = require "util.jid".split;
local hashes = require "util.hashes";

local mod_muc = module:depends("muc");
-- What was said in each room, as the room's archive keeps it with the stamp of its sender.
local archive = module:open_store("muc_log", "archive");
-- How far back a line is looked for when a player reports it.
local lines_searched = 1000;

local rooms_file = module:get_option_string("sandbox_rooms_file");
local sender_ns = "urn:veldrane:chat:sender";
-- The game's own conditions on a refused message, beside the standard one.
local policy_ns = "urn:veldrane:chat:policy";
local last_text;
-- What the bots said is numbered; the last number said survives a restart, so nothing is said twice.
local said_store = module:open_store("sandbox_said");
local last_said = (said_store:get("said") or {}).seq or 0;

-- What the game server says of each account (name, alliance tag, titles ...), by bare address, as JSON text.
local senders = {};
-- Only this module, applying the game server's rooms, changes an affiliation.
local applying = false;
-- The game server proves that it is the one asking by the secret that it shares with the chat server.
local secret;
do
	local file = assert(io.open(module:get_option_string("sandbox_chat_secret_file"), "rb"), "The chat secret cannot be read");
	secret = file:read("a");
	file:close();
end

local function stamp(stanza, jid)
	stanza:maptags(function(tag)
		if tag.attr.xmlns == sender_ns then return nil; end
		return tag;
	end);
	stanza:tag("sender", { xmlns = sender_ns, jid = jid, details = senders[jid] }):up();
end

local function refuse(event, error_type, condition, policy, text)
	local reply = st.error_reply(event.stanza, error_type, condition, text);
	if policy then
		reply:tag(policy, { xmlns = policy_ns }):up();
	end
	event.origin.send(reply);
	return true;
end

-- After the role check, which lets only those in the room speak, and before the subject's own handler and the stamp.
-- The pace and length of what is said are kept for every stanza an account sends, before it reaches the room.
module:hook("muc-occupant-groupchat", function(event)
	if event.stanza:get_child("subject") then
		return refuse(event, "auth", "forbidden", nil, "The game sets the welcome message");
	end
end, 30);

module:hook("muc-occupant-groupchat", function(event)
	local occupant = event.occupant;
	if occupant then
		stamp(event.stanza, occupant.bare_jid);
	end
end, 10);

-- Every line with a body is kept in the room's archive, whatever hint its sender gave, so that a player can report
-- it and the game can find what was really said and by whom.
module:hook("muc-message-is-historic", function(event)
	if event.stanza:get_child("body") then
		return true;
	end
end, 10);

module:hook("muc-pre-set-affiliation", function(event)
	if not applying then
		event.allowed = false;
		event.error = { type = "auth", condition = "forbidden" };
	end
end, 100);

-- The game server keeps the rooms' settings; no owner configures or destroys one over XMPP.
local function keeps_rooms(event)
	event.origin.send(st.error_reply(event.stanza, "auth", "forbidden", "The game server keeps this room"));
	return true;
end
module:hook("iq-set/bare/http://jabber.org/protocol/muc#owner:query", keeps_rooms, 100);
module:hook("iq-set/host/http://jabber.org/protocol/muc#owner:query", keeps_rooms, 100);

local function room_of(jid, settings)
	local room = mod_muc.get_room_from_jid(jid);
	if not room then
		room = mod_muc.create_room(jid);
	end
	room:set_persistent(true);
	room:set_members_only(true);
	room:set_whois("anyone");
	room:set_public(false);
	if settings.name then room:set_name(settings.name); end
	if room.set_historylength then room:set_historylength(settings.history or 50); end
	-- The subject is the room's welcome message. Prosody tells those inside only when it changes.
	if settings.subject and settings.subject ~= "" then
		room:set_subject(room.jid, settings.subject);
	end
	return room;
end

local function apply_room(room, settings)
	local wanted = settings.affiliations or {};
	local nicks = settings.nicks or {};
	for member in room:each_affiliation() do
		if not wanted[member] then
			room:set_affiliation(true, member, nil, "No longer a member");
		end
	end
	for member, affiliation in pairs(wanted) do
		local nick = nicks[member];
		if room:get_affiliation(member) ~= affiliation or room:get_affiliation_data(member, "reserved_nickname") ~= nick then
			room:set_affiliation(true, member, affiliation, nil, nick and { reserved_nickname = nick } or false);
		end
	end
	room:save(true);
end

local function apply(rooms)
	applying = true;
	local ok, problem = pcall(function()
		for jid, settings in pairs(rooms) do
			apply_room(room_of(jid, settings), settings);
		end
		-- A room that the game server no longer names, such as a disbanded alliance's, keeps no one.
		for room in mod_muc.each_room() do
			if not rooms[room.jid] then
				apply_room(room, {});
			end
		end
	end);
	applying = false;
	if not ok then
		module:log("error", "The rooms could not be applied: %s", problem);
	end
end

local function say(lines)
	for _, line in ipairs(lines) do
		if line.seq > last_said then
			last_said = line.seq;
			local room = mod_muc.get_room_from_jid(line.room);
			if room then
				local message_id = (line.id and line.id ~= "") and line.id or id.medium();
				local message = st.message({ type = "groupchat", from = line.room .. "/" .. line.nick, id = message_id })
					:tag("body"):text(line.body):up();
				-- A line of the game's own carries the address of the room service, which no account has.
				local sender = (line.jid and line.jid ~= "") and line.jid or module.host;
				stamp(message, sender);
				room:broadcast_message(message);
			end
		end
	end
	said_store:set("said", { seq = last_said });
end

local function check()
	local file = io.open(rooms_file, "rb");
	if file then
		local text = file:read("a");
		file:close();
		if text ~= last_text then
			local state = json.decode(text);
			if state then
				last_text = text;
				senders = state.senders or {};
				apply(state.rooms or {});
				say(state.said or {});
			end
		end
	end
	return 0.5;
end

-- Someone entering a room may have been put in it a moment ago: the rooms are read again first.
module:hook("presence/full", function(event)
	local stanza = event.stanza;
	if stanza.attr.type == nil and stanza:get_child("x", "http://jabber.org/protocol/muc") then
		check();
	end
end, 100);

module:add_timer(0, check);

-- The game server asks for its rooms to be read at once, as when a member leaves an alliance: the answer comes once
-- they are applied, so that the member has lost the room and its archive by the time the game server goes on.
local function from_game_server(request)
	local given = (request.headers.authorization or ""):match("^Bearer (%x+)$");
	return given and hashes.equals(given, secret);
end

-- The line of that id that that account said in that room, newest first, as the archive keeps it: the game server
-- reads a reported line here rather than take the reporter's word for what it said.
local function line_said(room_jid, line_id, sender_jid)
	local node, host = jid_split(room_jid);
	if not node or host ~= module.host then return nil; end
	local lines = archive:find(node, { with = "message<groupchat", reverse = true, limit = lines_searched });
	if not lines then return nil; end
	for _, stanza in lines do
		if stanza.attr.id == line_id then
			local sender = stanza:get_child("sender", sender_ns);
			if sender and sender.attr.jid == sender_jid then
				return { jid = sender_jid, body = stanza:get_child_text("body") or "" };
			end
		end
	end
end

module:depends("http");
module:provides("http", {
	route = {
		["POST /apply"] = function(event)
			if not from_game_server(event.request) then
				return 403;
			end
			check();
			return 204;
		end;
		["POST /line"] = function(event)
			if not from_game_server(event.request) then
				return 403;
			end
			local asked = json.decode(event.request.body or "");
			if type(asked) ~= "table" or type(asked.room) ~= "string" or type(asked.id) ~= "string"
				or type(asked.jid) ~= "string" then
				return 400;
			end
			local line = line_said(asked.room, asked.id, asked.jid);
			if not line then
				return 404;
			end
			event.response.headers.content_type = "application/json";
			return json.encode(line);
		end;
	};
});

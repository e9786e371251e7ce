-- Holds every account to the game's pace and length in whatever it sends that reaches others: messages of every kind
-- (to a room, to an occupant, to another player, with a body or without one, corrections), presence (to a room or to
-- its contacts) and queries sent on to another player or occupant. It sees each stanza that a logged-in client sends,
-- before anything routes it, so no path around it is left.
local st = require "util.stanza";
local jid_split = require "util.jid".split;
local new_throttle = require "util.throttle".create;

-- What the game's own input lets a player write, in characters.
local max_length = module:get_option_number("sandbox_chat_max_length", 500);
-- The most that one message may weigh as sent, in bytes: a body at its longest, escaped, and room for what goes with it.
local max_message_bytes = module:get_option_number("sandbox_chat_max_message_bytes", 16384);
-- How many messages (and queries to others) a sender may send at once, and in how many seconds that comes back.
local burst = module:get_option_number("sandbox_chat_burst", 5);
local burst_seconds = module:get_option_number("sandbox_chat_burst_seconds", 5);
-- The same for presence: enough for the game's client to come online and enter each of its rooms at once.
local presence_burst = module:get_option_number("sandbox_chat_presence_burst", 10);
local presence_burst_seconds = module:get_option_number("sandbox_chat_presence_burst_seconds", 10);
-- The game's own conditions on a refused stanza, beside the standard one.
local policy_ns = "urn:veldrane:chat:policy";

local paces = { words = {}, presence = {} };

local function allowed(kind, account)
	local throttles = paces[kind];
	local throttle = throttles[account];
	if not throttle then
		if kind == "presence" then
			throttle = new_throttle(presence_burst, presence_burst_seconds);
		else
			throttle = new_throttle(burst, burst_seconds);
		end
		throttles[account] = throttle;
	end
	return throttle:poll(1);
end

local function refuse(origin, stanza, error_type, condition, policy, text)
	-- An error is never answered with another.
	if stanza.attr.type ~= "error" then
		local reply = st.error_reply(stanza, error_type, condition, text);
		reply:tag(policy, { xmlns = policy_ns }):up();
		origin.send(reply);
	end
	return true;
end

local function characters(text)
	return utf8.len(text) or #text;
end

-- What a stanza is, for the pace it keeps: nothing when it reaches no one else.
local function kind_of(stanza, to_self)
	local name, type = stanza.name, stanza.attr.type;
	if type == "error" then
		return nil;
	end
	if name == "presence" then
		-- Presence with no address goes to every contact; with one, to a room or a player. Probes and answers to a
		-- subscription only ask the server.
		if type == "probe" then return nil; end
		return "presence";
	end
	if to_self then
		return nil;
	end
	if name == "message" then
		return "words";
	end
	if name == "iq" and (type == "get" or type == "set") then
		-- A query to a full address is passed on to that player or occupant; one to an account or a room is
		-- answered by the server.
		local _, _, resource = jid_split(stanza.attr.to);
		if resource then
			return "words";
		end
	end
	return nil;
end

module:hook("pre-stanza", function(event)
	local origin, stanza = event.origin, event.stanza;
	if stanza.attr.xmlns ~= nil and stanza.attr.xmlns ~= "jabber:client" then
		return;
	end
	local kind = kind_of(stanza, event.to_self);
	if not kind then
		return;
	end
	if stanza.name == "message" then
		local body = stanza:get_child_text("body");
		if body and characters(body) > max_length then
			refuse(origin, stanza, "modify", "not-acceptable", "too-long", "The message is too long");
			return false;
		end
		if #tostring(stanza) > max_message_bytes then
			refuse(origin, stanza, "modify", "not-acceptable", "too-long", "The message is too long");
			return false;
		end
	end
	local account = origin.username .. "@" .. origin.host;
	if not allowed(kind, account) then
		local text = kind == "presence" and "Presence is being sent too fast" or "Messages are being sent too fast";
		refuse(origin, stanza, "wait", "policy-violation", "too-fast", text);
		return false;
	end
end, 100);

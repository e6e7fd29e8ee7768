-- The dialect's runtime and the suite's stored code on PostgreSQL, in the
-- schema korva_rt that every session puts first on its search path. Names are
-- those of the embedded server's runtime (server/adapter/RuntimeNames.h) and
-- stored routines (korva_r_*), so one statement adapter serves both servers.
-- Column names of the suite's tables are stored in upper case (quoted), as
-- the dialect stores unquoted names: results report them as it does.
--
-- Session state lives in settings of the session (korva.*): private to each
-- connection, gone with it. Server settings are rows of korva.server_setting,
-- readable only through the definer's functions below (and never the role's
-- hash itself).

CREATE SCHEMA korva_rt;

-- SET ROLE ... IDENTIFIED BY: the client derives the key from the password
-- with the stored salt and work (korva_role_salt gives "scheme$iterations$salt$bytes"),
-- and the server compares it with the stored hash, which no session reads.
CREATE FUNCTION korva_rt.korva_role_salt() RETURNS text
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS
$$ SELECT split_part(v, '$', 1) || '$' || split_part(v, '$', 2) || '$' || split_part(v, '$', 3) || '$'
          || (length(split_part(v, '$', 4)) / 2)::text
     FROM (SELECT "VALUE" AS v FROM korva.server_setting WHERE "NAME" = 'role_password_hash') s $$;

-- The sessions that enabled the role: the data tables' policies let a login
-- through only while its own backend holds a row here and the session shows
-- the row's token. A session setting alone could be set by anyone; the token
-- is known only to the session the row was made for, and a backend that
-- later gets the same process id starts without it. The companies are the
-- login's rights when it enabled the role (korva.usuario_empresa).
CREATE TABLE korva_rt.sessao (
  pid integer PRIMARY KEY,
  token text NOT NULL,
  usuario text NOT NULL,
  empresas numeric[] NOT NULL);
ALTER TABLE korva_rt.sessao ENABLE ROW LEVEL SECURITY;
CREATE POLICY sessao_propria ON korva_rt.sessao FOR SELECT
  USING (pid = pg_backend_pid() AND token = current_setting('korva.sessao_token', true));

CREATE FUNCTION korva_rt.korva_enable_role(p_derived text) RETURNS boolean
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS
$$
DECLARE
  ok boolean;
  t text;
BEGIN
  SELECT split_part("VALUE", '$', 4) = lower(p_derived) INTO ok
    FROM korva.server_setting WHERE "NAME" = 'role_password_hash';
  ok := coalesce(ok, false);
  -- A wrong password disables what an earlier call enabled; rows of ended
  -- backends go, so that a reused process id never finds one.
  DELETE FROM korva_rt.sessao s
   WHERE s.pid = pg_backend_pid() OR NOT EXISTS (SELECT 1 FROM pg_stat_activity a WHERE a.pid = s.pid);
  IF ok THEN
    t := gen_random_uuid()::text || gen_random_uuid()::text;
    INSERT INTO korva_rt.sessao (pid, token, usuario, empresas)
    SELECT pg_backend_pid(), t, session_user,
           coalesce((SELECT array_agg(e."CODIGO_EMPRESA" ORDER BY e."CODIGO_EMPRESA") FROM korva.usuario_empresa e
                      WHERE e."USUARIO" = upper(session_user::text)), '{}');
  END IF;
  PERFORM set_config('korva.sessao_token', coalesce(t, ''), false);
  RETURN ok;
END
$$;

CREATE FUNCTION korva_rt.korva_session_get(p_name text, p_default text) RETURNS text
LANGUAGE sql STABLE AS
$$ SELECT coalesce(nullif(current_setting('korva.' || p_name, true), ''), p_default) $$;

CREATE FUNCTION korva_rt.korva_session_set(p_name text, p_value text) RETURNS void
LANGUAGE sql AS
$$ SELECT set_config('korva.' || p_name, coalesce(p_value, ''), false); $$;

-- The server's settings every statement acts on, copied into the session's
-- own settings when a statement starts (the driver calls it), so that the
-- routines read them without a table lookup per call.
CREATE FUNCTION korva_rt.korva_load_settings() RETURNS void
LANGUAGE sql SECURITY DEFINER SET search_path = pg_catalog AS
$$
SELECT set_config('korva.fault_routine', coalesce((SELECT "VALUE" FROM korva.server_setting WHERE "NAME" = 'fault_routine'), ''), false),
       set_config('korva.fault_text', coalesce((SELECT "VALUE" FROM korva.server_setting WHERE "NAME" = 'fault_text'), ''), false),
       set_config('korva.clock_offset', coalesce((SELECT "VALUE" FROM korva.server_setting WHERE "NAME" = 'clock_offset_seconds'), '0'), false);
$$;

-- True when a fault waits on the routine: the server's fault setting, or the
-- session's one-time fault (korva.call_fault_*, spent by the driver).
CREATE FUNCTION korva_rt.korva_faulty(p_routine text) RETURNS boolean
LANGUAGE sql STABLE AS
$$ SELECT current_setting('korva.fault_routine', true) = p_routine
       OR current_setting('korva.call_fault_routine', true) = p_routine $$;

-- Fails with the fault's text (declared stable like the routines that call
-- it, which read no more than the calling statement's snapshot).
CREATE FUNCTION korva_rt.korva_fail(p_routine text) RETURNS numeric
LANGUAGE plpgsql STABLE AS
$$
BEGIN
  IF current_setting('korva.call_fault_routine', true) = p_routine THEN
    RAISE EXCEPTION USING MESSAGE = current_setting('korva.call_fault_text', true);
  END IF;
  RAISE EXCEPTION USING MESSAGE = current_setting('korva.fault_text', true);
END
$$;

CREATE FUNCTION korva_rt.korva_check_fault(p_routine text) RETURNS void
LANGUAGE plpgsql STABLE AS
$$
BEGIN
  IF korva_rt.korva_faulty(p_routine) THEN
    PERFORM korva_rt.korva_fail(p_routine);
  END IF;
END
$$;

-- ------------------------------------------------------------ clock, user, NLS

-- To the millisecond, as the embedded server's clock: the module compares it
-- with the desktop's clock to the boundary.
CREATE FUNCTION korva_rt.korva_sysdate() RETURNS timestamp
LANGUAGE sql STABLE AS
$$ SELECT date_trunc('milliseconds', localtimestamp)
          + make_interval(secs => coalesce(nullif(current_setting('korva.clock_offset', true), ''), '0')::double precision) $$;

CREATE FUNCTION korva_rt.korva_user() RETURNS text
LANGUAGE sql STABLE AS $$ SELECT upper(session_user::text) $$;

CREATE FUNCTION korva_rt.korva_date_format() RETURNS text
LANGUAGE sql STABLE AS $$ SELECT korva_rt.korva_session_get('nls_date_format', 'DD-MM-YYYY') $$;

CREATE FUNCTION korva_rt.korva_decimal() RETURNS text
LANGUAGE sql STABLE AS $$ SELECT korva_rt.korva_session_get('nls_decimal', '.') $$;

-- ------------------------------------------------------------ conversions

-- A date format's elements (YYYY RRRR HH24 HH12 MON YY RR MM DD HH MI SS AM
-- PM, in any case) and literals, in order; anything else is the dialect's
-- ORA-01821. PostgreSQL's own to_timestamp reads far more leniently than the
-- dialect, so the dialect's reading is written out here, rule for rule as the
-- embedded server reads: blanks before a number are skipped, any punctuation
-- stands for any other, a missing tail takes its defaults (day 1, midnight,
-- this year and month), a 1- or 2-digit YYYY is 19xx/20xx.
CREATE FUNCTION korva_rt.korva_date_tokens(f text, OUT elems text[], OUT lits text[])
LANGUAGE plpgsql IMMUTABLE AS
$$
DECLARE
  i int := 1;
  k int;
  w text;
  e text;
  c text;
BEGIN
  elems := '{}';
  lits := '{}';
  WHILE i <= length(f) LOOP
    IF substr(f, i, 1) = '"' THEN
      k := strpos(substr(f, i + 1), '"');
      IF k = 0 THEN
        elems := elems || 'L'::text; lits := lits || substr(f, i + 1);
        i := length(f) + 1;
      ELSE
        elems := elems || 'L'::text; lits := lits || substr(f, i + 1, k - 1);
        i := i + k + 1;
      END IF;
      CONTINUE;
    END IF;
    e := NULL;
    FOREACH w IN ARRAY ARRAY['YYYY', 'RRRR', 'HH24', 'HH12', 'MON', 'YY', 'RR', 'MM', 'DD', 'HH', 'MI', 'SS', 'AM', 'PM'] LOOP
      IF upper(substr(f, i, length(w))) = w THEN e := w; EXIT; END IF;
    END LOOP;
    IF e IS NOT NULL THEN
      elems := elems || e; lits := lits || substr(f, i, length(e));
      i := i + length(e);
      CONTINUE;
    END IF;
    c := substr(f, i, 1);
    IF c ~ '^[A-Za-z0-9]$' THEN
      RAISE EXCEPTION USING MESSAGE = 'ORA-01821: date format not recognized';
    END IF;
    elems := elems || 'L'::text; lits := lits || c;
    i := i + 1;
  END LOOP;
END
$$;

CREATE FUNCTION korva_rt.korva_to_date(p text, p_format text) RETURNS timestamp
LANGUAGE plpgsql STABLE AS
$$
DECLARE
  t record;
  n int;
  pos int := 1;
  j int;
  e text;
  fc text;
  tc text;
  start int;
  digits int;
  yr int := extract(year FROM localtimestamp)::int;
  mo int := extract(month FROM localtimestamp)::int;
  dy int := 1;
  hh int := 0;
  mi int := 0;
  ss int := 0;
  pm boolean := false;
  meridian boolean := false;
  found int;
  months text[] := ARRAY['JAN', 'FEB', 'MAR', 'APR', 'MAY', 'JUN', 'JUL', 'AUG', 'SEP', 'OCT', 'NOV', 'DEC'];
  blank CONSTANT text := '^[[:space:]]$';
  punct CONSTANT text := '^[!-/:-@\[-`{-~]$';
BEGIN
  IF p IS NULL OR p = '' THEN RETURN NULL; END IF;
  SELECT * INTO t FROM korva_rt.korva_date_tokens(coalesce(p_format, korva_rt.korva_date_format()));
  n := length(p);
  FOR i IN 1 .. coalesce(array_length(t.elems, 1), 0) LOOP
    e := t.elems[i];
    IF e <> 'L' THEN
      WHILE pos <= n AND substr(p, pos, 1) ~ blank LOOP pos := pos + 1; END LOOP;
    END IF;
    EXIT WHEN pos > n; -- the rest of the format takes its defaults
    IF e = 'L' THEN
      FOR j IN 1 .. length(t.lits[i]) LOOP
        EXIT WHEN pos > n;
        fc := substr(t.lits[i], j, 1);
        tc := substr(p, pos, 1);
        IF fc ~ blank THEN
          WHILE pos <= n AND substr(p, pos, 1) ~ blank LOOP pos := pos + 1; END LOOP;
        ELSIF tc = fc OR (tc ~ punct AND fc ~ punct) OR tc !~ '^[A-Za-z0-9]$' THEN
          pos := pos + 1;
        ELSE
          RAISE EXCEPTION USING MESSAGE = 'ORA-01861: literal does not match format string';
        END IF;
      END LOOP;
    ELSIF e = 'MON' THEN
      found := array_position(months, upper(substr(p, pos, 3)));
      IF found IS NULL THEN RAISE EXCEPTION USING MESSAGE = 'ORA-01843: not a valid month'; END IF;
      pos := pos + 3;
      mo := found;
    ELSIF e IN ('AM', 'PM') THEN
      meridian := true;
      pm := upper(substr(p, pos, 2)) = 'PM';
      IF NOT pm AND upper(substr(p, pos, 2)) <> 'AM' THEN
        RAISE EXCEPTION USING MESSAGE = 'ORA-01855: AM/A.M. or PM/P.M. required';
      END IF;
      pos := pos + 2;
    ELSE
      -- A number of at most 4 (years) or 2 digits.
      digits := CASE WHEN e IN ('YYYY', 'RRRR') THEN 4 ELSE 2 END;
      start := pos;
      WHILE pos <= n AND pos - start < digits AND substr(p, pos, 1) ~ '^[0-9]$' LOOP pos := pos + 1; END LOOP;
      IF pos = start THEN
        RAISE EXCEPTION USING MESSAGE = 'ORA-01858: a non-numeric character was found where a numeric was expected';
      END IF;
      j := substr(p, start, pos - start)::int;
      CASE
        WHEN e IN ('YYYY', 'RRRR') THEN yr := CASE WHEN pos - start <= 2 THEN j + CASE WHEN j < 50 THEN 2000 ELSE 1900 END ELSE j END;
        WHEN e IN ('YY', 'RR') THEN yr := j + CASE WHEN j < 50 THEN 2000 ELSE 1900 END;
        WHEN e = 'MM' THEN mo := j;
        WHEN e = 'DD' THEN dy := j;
        WHEN e = 'HH24' THEN
          IF j > 23 THEN RAISE EXCEPTION USING MESSAGE = 'ORA-01850: hour must be between 0 and 23'; END IF;
          hh := j;
        WHEN e IN ('HH12', 'HH') THEN
          IF j < 1 OR j > 12 THEN RAISE EXCEPTION USING MESSAGE = 'ORA-01849: hour must be between 1 and 12'; END IF;
          hh := j;
        WHEN e = 'MI' THEN
          IF j > 59 THEN RAISE EXCEPTION USING MESSAGE = 'ORA-01851: minutes must be between 0 and 59'; END IF;
          mi := j;
        ELSE
          IF j > 59 THEN RAISE EXCEPTION USING MESSAGE = 'ORA-01852: seconds must be between 0 and 59'; END IF;
          ss := j;
      END CASE;
    END IF;
  END LOOP;
  WHILE pos <= n AND substr(p, pos, 1) ~ blank LOOP pos := pos + 1; END LOOP;
  IF pos <= n THEN
    RAISE EXCEPTION USING MESSAGE = 'ORA-01830: date format picture ends before converting entire input string';
  END IF;
  IF meridian THEN hh := hh % 12 + CASE WHEN pm THEN 12 ELSE 0 END; END IF;
  IF mo < 1 OR mo > 12 THEN RAISE EXCEPTION USING MESSAGE = 'ORA-01843: not a valid month'; END IF;
  IF yr < 1 OR yr > 9999 THEN
    RAISE EXCEPTION USING MESSAGE = 'ORA-01841: (full) year must be between -4713 and +9999, and not be 0';
  END IF;
  IF dy < 1 OR dy > extract(day FROM make_date(yr, mo, 1) + interval '1 month - 1 day') THEN
    RAISE EXCEPTION USING MESSAGE = 'ORA-01847: day of month must be between 1 and last day of month';
  END IF;
  RETURN make_timestamp(yr, mo, dy, hh, mi, ss);
END
$$;
CREATE FUNCTION korva_rt.korva_to_date(p text) RETURNS timestamp
LANGUAGE sql STABLE AS $$ SELECT korva_rt.korva_to_date(p, NULL) $$;
CREATE FUNCTION korva_rt.korva_to_date(p timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE AS $$ SELECT p $$;
CREATE FUNCTION korva_rt.korva_to_date(p timestamp, p_format text) RETURNS timestamp
LANGUAGE sql IMMUTABLE AS $$ SELECT p $$;

-- A date as text by the dialect's format elements (korva_date_tokens): to
-- the nearest whole second, as the embedded server prints; month names in
-- English, in the case the element is written in (MON, Mon, mON ...).
CREATE FUNCTION korva_rt.korva_date_text(p timestamp, p_format text) RETURNS text
LANGUAGE plpgsql STABLE AS
$$
DECLARE
  t record;
  d timestamp;
  e text;
  w text;
  name text;
  out text := '';
BEGIN
  IF p IS NULL THEN RETURN NULL; END IF;
  SELECT * INTO t FROM korva_rt.korva_date_tokens(coalesce(p_format, korva_rt.korva_date_format()));
  d := date_trunc('second', p + interval '500 milliseconds');
  FOR i IN 1 .. coalesce(array_length(t.elems, 1), 0) LOOP
    e := t.elems[i];
    w := t.lits[i];
    IF e = 'L' THEN
      out := out || w;
    ELSIF e = 'MON' THEN
      name := upper(to_char(d, 'Mon'));
      out := out || CASE WHEN substr(w, 1, 1) = upper(substr(w, 1, 1)) THEN substr(name, 1, 1) ELSE lower(substr(name, 1, 1)) END
                 || CASE WHEN substr(w, 2, 1) = upper(substr(w, 2, 1)) THEN substr(name, 2) ELSE lower(substr(name, 2)) END;
    ELSE
      out := out || to_char(d, CASE e WHEN 'RRRR' THEN 'YYYY' WHEN 'RR' THEN 'YY' WHEN 'HH' THEN 'HH12' WHEN 'PM' THEN 'AM' ELSE e END);
    END IF;
  END LOOP;
  RETURN nullif(out, '');
END
$$;
CREATE FUNCTION korva_rt.korva_date_text(p timestamp) RETURNS text
LANGUAGE sql STABLE AS $$ SELECT korva_rt.korva_date_text(p, NULL) $$;

-- Without a format, the shortest decimal form with the session's decimal
-- character. With one, the dialect's number formats, written out as the
-- embedded server prints them (PostgreSQL's to_char differs in its padding,
-- its overflow and the formats it accepts): an optional FM, then 9 and 0
-- digits, one decimal mark (. or D) and group marks (, or G), D and G being
-- the session's; the sign takes the place before the first printed
-- character, a blank when positive; a value too wide prints #; anything
-- else in the format is ORA-01481.
CREATE FUNCTION korva_rt.korva_num_text(p numeric, p_format text) RETURNS text
LANGUAGE plpgsql STABLE AS
$$
DECLARE
  v text;
  f text := p_format;
  fm boolean := false;
  kinds text[] := '{}';
  marks text[] := '{}';
  int_digits int := 0;
  frac_digits int := 0;
  first_zero int := -1;
  in_fraction boolean := false;
  u text;
  r numeric;
  negative boolean;
  ip text;
  fp text;
  body text := '';
  digit_index int := 0;
  frac_index int := 0;
  printed boolean := false;
  pad int;
  first int;
  stop int;
  ki int;
BEGIN
  IF p IS NULL THEN RETURN NULL; END IF;
  IF p_format IS NULL THEN
    v := trim_scale(p)::text;
    IF v = '-0' THEN v := '0'; END IF;
    RETURN replace(v, '.', korva_rt.korva_decimal());
  END IF;
  IF upper(left(f, 2)) = 'FM' THEN
    fm := true;
    f := substr(f, 3);
  END IF;
  FOR i IN 1 .. length(f) LOOP
    u := upper(substr(f, i, 1));
    IF u IN ('9', '0') THEN
      IF in_fraction THEN
        frac_digits := frac_digits + 1;
      ELSE
        IF u = '0' AND first_zero < 0 THEN first_zero := int_digits; END IF;
        int_digits := int_digits + 1;
      END IF;
      kinds := kinds || u; marks := marks || u;
    ELSIF u IN ('.', 'D') THEN
      IF in_fraction THEN RAISE EXCEPTION USING MESSAGE = 'ORA-01481: invalid number format model'; END IF;
      in_fraction := true;
      kinds := kinds || 'D'::text;
      marks := marks || CASE WHEN u = 'D' THEN korva_rt.korva_decimal() ELSE '.' END;
    ELSIF u IN (',', 'G') THEN
      IF in_fraction THEN RAISE EXCEPTION USING MESSAGE = 'ORA-01481: invalid number format model'; END IF;
      kinds := kinds || 'G'::text;
      marks := marks || CASE WHEN u = 'G' THEN korva_rt.korva_session_get('nls_group', ',') ELSE ',' END;
    ELSE
      RAISE EXCEPTION USING MESSAGE = 'ORA-01481: invalid number format model';
    END IF;
  END LOOP;
  r := round(p, frac_digits); -- half away from zero, as the dialect rounds
  negative := r < 0;
  v := abs(r)::text;
  ip := split_part(v, '.', 1);
  fp := split_part(v, '.', 2);
  IF ip = '0' THEN ip := ''; END IF;
  IF ip = '' AND frac_digits = 0 AND first_zero < 0 THEN ip := '0'; END IF;
  IF length(ip) > int_digits THEN RETURN repeat('#', length(f) + 1); END IF;
  in_fraction := false;
  FOR i IN 1 .. coalesce(array_length(kinds, 1), 0) LOOP
    IF kinds[i] = 'D' THEN
      in_fraction := true;
      body := body || marks[i];
      printed := true;
    ELSIF kinds[i] = 'G' THEN
      body := body || CASE WHEN printed THEN marks[i] ELSE ' ' END;
    ELSIF NOT in_fraction THEN
      pad := int_digits - length(ip);
      IF digit_index >= pad THEN
        body := body || substr(ip, digit_index - pad + 1, 1);
        printed := true;
      ELSIF first_zero >= 0 AND digit_index >= first_zero THEN
        body := body || '0';
        printed := true;
      ELSE
        body := body || ' ';
      END IF;
      digit_index := digit_index + 1;
    ELSE
      frac_index := frac_index + 1;
      body := body || substr(fp, frac_index, 1);
    END IF;
  END LOOP;
  first := length(body) - length(ltrim(body, ' ')) + 1;
  IF first > length(body) THEN
    v := body || CASE WHEN negative THEN '-' ELSE ' ' END;
  ELSE
    v := left(body, first - 1) || CASE WHEN negative THEN '-' ELSE ' ' END || substr(body, first);
  END IF;
  IF fm THEN
    v := ltrim(v, ' ');
    -- Trailing zeros of 9 positions go too.
    stop := length(v);
    ki := coalesce(array_length(kinds, 1), 0);
    WHILE stop > 0 AND ki > 0 AND kinds[ki] = '9' AND in_fraction AND substr(v, stop, 1) = '0' LOOP
      stop := stop - 1;
      ki := ki - 1;
    END LOOP;
    v := left(v, stop);
  END IF;
  RETURN nullif(v, '');
END
$$;
CREATE FUNCTION korva_rt.korva_num_text(p numeric) RETURNS text
LANGUAGE sql STABLE AS $$ SELECT korva_rt.korva_num_text(p, NULL) $$;

CREATE FUNCTION korva_rt.korva_to_char(p numeric) RETURNS text LANGUAGE sql STABLE AS $$ SELECT korva_rt.korva_num_text(p, NULL) $$;
CREATE FUNCTION korva_rt.korva_to_char(p numeric, f text) RETURNS text LANGUAGE sql STABLE AS $$ SELECT korva_rt.korva_num_text(p, f) $$;
CREATE FUNCTION korva_rt.korva_to_char(p timestamp) RETURNS text LANGUAGE sql STABLE AS $$ SELECT korva_rt.korva_date_text(p, NULL) $$;
CREATE FUNCTION korva_rt.korva_to_char(p timestamp, f text) RETURNS text LANGUAGE sql STABLE AS $$ SELECT korva_rt.korva_date_text(p, f) $$;
CREATE FUNCTION korva_rt.korva_to_char(p text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT nullif(p, '') $$;
CREATE FUNCTION korva_rt.korva_to_char(p text, f text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT nullif(p, '') $$;

CREATE FUNCTION korva_rt.korva_to_number(p text) RETURNS numeric
LANGUAGE plpgsql STABLE AS
$$
DECLARE
  v text := btrim(p);
  n numeric;
BEGIN
  IF v IS NULL OR v = '' THEN RETURN NULL; END IF;
  IF korva_rt.korva_decimal() <> '.' THEN
    IF position('.' IN v) > 0 THEN RAISE EXCEPTION USING MESSAGE = 'ORA-01722: invalid number'; END IF;
    v := replace(v, korva_rt.korva_decimal(), '.');
  END IF;
  IF v !~ '^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?$' THEN
    RAISE EXCEPTION USING MESSAGE = 'ORA-01722: invalid number';
  END IF;
  n := v::numeric;
  -- What the embedded server's numbers cannot hold (beyond a double, or so
  -- small it reads as zero) is no number there either.
  IF n <> 0 AND (abs(n) > 1.7976931348623158079e308 OR abs(n) <= 2.4703282292062327208e-324) THEN
    RAISE EXCEPTION USING MESSAGE = 'ORA-01722: invalid number';
  END IF;
  RETURN n;
END
$$;
CREATE FUNCTION korva_rt.korva_to_number(p numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT p $$;
CREATE FUNCTION korva_rt.korva_to_number(p timestamp) RETURNS numeric LANGUAGE plpgsql AS
$$ BEGIN RAISE EXCEPTION USING MESSAGE = 'ORA-00932: inconsistent datatypes: expected NUMBER got DATE'; END $$;

CREATE FUNCTION korva_rt.korva_trunc_date(p timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE AS $$ SELECT date_trunc('day', p) $$;

CREATE FUNCTION korva_rt.korva_round(p numeric, p_places numeric DEFAULT 0) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$ SELECT round(p, trunc(p_places)::int) $$;
CREATE FUNCTION korva_rt.korva_trunc_num(p numeric, p_places numeric DEFAULT 0) RETURNS numeric
LANGUAGE sql IMMUTABLE AS $$ SELECT trunc(p, trunc(p_places)::int) $$;

-- date ± days, days + date, date − date in days (with the time as a fraction).
CREATE FUNCTION korva_rt.korva_date_op(a timestamp, op text, b numeric) RETURNS timestamp
LANGUAGE plpgsql IMMUTABLE AS
$$
BEGIN
  IF op = '+' THEN RETURN a + make_interval(secs => (b * 86400)::double precision); END IF;
  IF op = '-' THEN RETURN a - make_interval(secs => (b * 86400)::double precision); END IF;
  RAISE EXCEPTION USING MESSAGE = 'ORA-00932: inconsistent datatypes: expected NUMBER got DATE';
END
$$;
CREATE FUNCTION korva_rt.korva_date_op(a numeric, op text, b timestamp) RETURNS timestamp
LANGUAGE plpgsql IMMUTABLE AS
$$
BEGIN
  IF op = '+' THEN RETURN korva_rt.korva_date_op(b, '+', a); END IF;
  RAISE EXCEPTION USING MESSAGE = 'ORA-00932: inconsistent datatypes: expected DATE got DATE';
END
$$;
CREATE FUNCTION korva_rt.korva_date_op(a timestamp, op text, b timestamp) RETURNS numeric
LANGUAGE plpgsql IMMUTABLE AS
$$
BEGIN
  IF op = '-' THEN RETURN extract(epoch FROM (a - b)) / 86400; END IF;
  RAISE EXCEPTION USING MESSAGE = 'ORA-00975: date + date not allowed';
END
$$;
CREATE FUNCTION korva_rt.korva_date_op(a numeric, op text, b numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE op WHEN '+' THEN a + b WHEN '-' THEN a - b WHEN '*' THEN a * b ELSE a / b END $$;

-- ------------------------------------------------------------ texts ('' is NULL)

-- The dialect's texts end at 4000 bytes, as on the embedded server.
CREATE FUNCTION korva_rt.korva_concat(VARIADIC p text[]) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS
$$
DECLARE
  r text := array_to_string(p, '');
BEGIN
  IF octet_length(r) > 4000 THEN
    RAISE EXCEPTION USING MESSAGE = 'ORA-01489: result of string concatenation is too long';
  END IF;
  RETURN nullif(r, '');
END
$$;

CREATE FUNCTION korva_rt.korva_upper(p text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT upper(p) $$;
CREATE FUNCTION korva_rt.korva_lower(p text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT lower(p) $$;
CREATE FUNCTION korva_rt.korva_length(p text) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT char_length(p)::numeric $$;

-- 1-based; 0 acts as 1; a negative start counts from the end.
CREATE FUNCTION korva_rt.korva_substr(p text, p_start numeric, p_len numeric DEFAULT NULL) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS
$$
DECLARE
  s int := trunc(p_start)::int;
  n int := char_length(p);
BEGIN
  IF p IS NULL OR p_start IS NULL THEN RETURN NULL; END IF;
  IF s = 0 THEN s := 1; END IF;
  IF s < 0 THEN s := n + s + 1; IF s < 1 THEN RETURN NULL; END IF; END IF;
  IF p_len IS NULL THEN RETURN nullif(substr(p, s), ''); END IF;
  IF p_len < 1 THEN RETURN NULL; END IF;
  RETURN nullif(substr(p, s, trunc(p_len)::int), '');
END
$$;

CREATE FUNCTION korva_rt.korva_instr(p text, p_sub text, p_pos numeric DEFAULT 1, p_occurrence numeric DEFAULT 1) RETURNS numeric
LANGUAGE plpgsql IMMUTABLE AS
$$
DECLARE
  pos int := trunc(p_pos)::int;
  found int := 0;
  at int;
BEGIN
  IF p IS NULL OR p_sub IS NULL OR p_pos IS NULL OR p_occurrence IS NULL THEN RETURN NULL; END IF;
  IF pos < 1 OR p_occurrence < 1 THEN RETURN 0; END IF;
  LOOP
    at := position(p_sub IN substr(p, pos));
    IF at = 0 THEN RETURN 0; END IF;
    found := found + 1;
    IF found = trunc(p_occurrence) THEN RETURN pos + at - 1; END IF;
    pos := pos + at;
  END LOOP;
END
$$;

-- A pad wider than the dialect's 4000 bytes gives what fits, as on the
-- embedded server: at most 4000 characters, the padded text cut to 4000
-- bytes at a character's end.
CREATE FUNCTION korva_rt.korva_pad(p text, p_len numeric, p_pad text, p_left boolean) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS
$$
DECLARE
  w int;
  r text;
BEGIN
  IF p IS NULL OR p_len IS NULL OR p_pad IS NULL OR p_pad = '' OR NOT trunc(p_len) >= 1 THEN RETURN NULL; END IF;
  w := least(trunc(p_len), 4000)::int;
  IF char_length(p) >= w THEN RETURN nullif(left(p, w), ''); END IF;
  r := CASE WHEN p_left THEN lpad(p, w, p_pad) ELSE rpad(p, w, p_pad) END;
  WHILE octet_length(r) > 4000 LOOP
    -- a character is at most 4 bytes: never cut below the longest prefix that fits
    r := left(r, char_length(r) - greatest(1, (octet_length(r) - 4000) / 4));
  END LOOP;
  RETURN nullif(r, '');
END
$$;
CREATE FUNCTION korva_rt.korva_lpad(p text, p_len numeric, p_pad text DEFAULT ' ') RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT korva_rt.korva_pad(p, p_len, p_pad, true) $$;
CREATE FUNCTION korva_rt.korva_rpad(p text, p_len numeric, p_pad text DEFAULT ' ') RETURNS text
LANGUAGE sql IMMUTABLE AS $$ SELECT korva_rt.korva_pad(p, p_len, p_pad, false) $$;
CREATE FUNCTION korva_rt.korva_replace(p text, p_search text, p_repl text DEFAULT NULL) RETURNS text
LANGUAGE sql IMMUTABLE AS
$$ SELECT CASE WHEN p_search IS NULL THEN p ELSE nullif(replace(p, p_search, coalesce(p_repl, '')), '') END $$;

-- ------------------------------------------------------------ stored code

CREATE FUNCTION korva_rt.korva_r_permissao_empresa(c numeric) RETURNS numeric
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS
$$
SELECT CASE WHEN korva_rt.korva_faulty('korva.permissao_empresa') THEN korva_rt.korva_fail('korva.permissao_empresa')
            WHEN c IS NULL THEN NULL
            WHEN EXISTS (SELECT 1 FROM korva.usuario_empresa
                          WHERE "USUARIO" = upper(session_user::text) AND "CODIGO_EMPRESA" = c) THEN 1
            ELSE 0 END
$$;

-- The companies the session's login has rights to, as the function above
-- reads them. Statements call the right as korva_r_permissao_empresa_in(c,
-- (SELECT korva_rt.korva_user_companies())): the rights are read once per
-- statement, before its rows, and the function is inlined into the statement,
-- so a right per row costs no more than a look into the list.
CREATE FUNCTION korva_rt.korva_user_companies() RETURNS numeric[]
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS
$$
SELECT coalesce(array_agg(e."CODIGO_EMPRESA"), '{}') FROM korva.usuario_empresa e
 WHERE e."USUARIO" = upper(session_user::text)
$$;

CREATE FUNCTION korva_rt.korva_r_permissao_empresa_in(c numeric, companies numeric[]) RETURNS numeric
LANGUAGE sql STABLE AS
$$
SELECT CASE WHEN korva_rt.korva_faulty('korva.permissao_empresa') THEN korva_rt.korva_fail('korva.permissao_empresa')
            WHEN c IS NULL THEN NULL
            WHEN c = ANY (companies) THEN 1
            ELSE 0 END
$$;

CREATE FUNCTION korva_rt.korva_r_set_empresa(c numeric) RETURNS void
LANGUAGE plpgsql AS
$$
BEGIN
  PERFORM korva_rt.korva_check_fault('korva.pkg_korva.set_empresa');
  PERFORM korva_rt.korva_session_set('empresa', CASE WHEN c IS NULL THEN 'null' ELSE c::text END);
END
$$;

CREATE FUNCTION korva_rt.korva_r_get_empresa() RETURNS numeric
LANGUAGE plpgsql STABLE AS
$$
DECLARE
  v text := korva_rt.korva_session_get('empresa', '1');
BEGIN
  PERFORM korva_rt.korva_check_fault('korva.pkg_korva.get_empresa');
  RETURN CASE WHEN v = 'null' THEN NULL ELSE v::numeric END;
END
$$;

CREATE FUNCTION korva_rt.korva_r_set_nls_parameters() RETURNS void
LANGUAGE plpgsql AS
$$
BEGIN
  PERFORM korva_rt.korva_check_fault('korva.set_nls_parameters');
  PERFORM korva_rt.korva_session_set('nls_date_format', 'DD/MM/YYYY HH24:MI:SS');
  PERFORM korva_rt.korva_session_set('nls_decimal', ',');
  PERFORM korva_rt.korva_session_set('nls_group', '.');
END
$$;

-- The routines the queries call per row read their tables as the owner:
-- as the caller, the tables' policies would keep PostgreSQL from using an
-- index for their lookups (numeric comparisons are not leakproof), a scan per
-- call. They apply the policies' rule themselves: the row's company must be
-- one of the session's enabled companies (korva_rt.sessao, as its own policy
-- reads it), or none in an enabled session, or the answer is NULL, as for a
-- row the caller cannot see.
--
-- Each formula is written once, as a one-row set function (korva_i_*) that
-- PostgreSQL inlines where it is read: the owner's routine (korva_r_*) reads
-- it, and so does a statement in place of the call, as the caller. Called,
-- such a function starts an executor of its own and changes the search path
-- for every row, most of its time; read in place, its lookups are a part of
-- the statement's plan, about a third of the time. A statement reads them in
-- place only where the numeric comparisons are marked leakproof (a
-- superuser's set-up marks them), so the policies keep the lookups on their
-- indexes; the explicit company rule gives the owner, who bypasses the
-- policies, the routines' NULLs.

-- open = valor_titulo − receipts up to d; after the due date, plus
-- open × rate / 100 × whole days / 30; rounded to 2 decimals. OFFSET 0 keeps
-- the open amount a sub-select of its own: pulled up, its receipts' sum would
-- be read once for each of the two places the formula names it.
CREATE FUNCTION korva_rt.korva_i_valor_atualizado(s numeric, d timestamp) RETURNS SETOF numeric
LANGUAGE sql STABLE AS
$$
SELECT CASE WHEN korva_rt.korva_faulty('korva_fin.pkg_titulo_receber.valor_atualizado')
            THEN korva_rt.korva_fail('korva_fin.pkg_titulo_receber.valor_atualizado')
            ELSE (SELECT round(a.aberto + CASE WHEN a.venc IS NOT NULL AND d > a.venc AND a.juros IS NOT NULL
                                               THEN a.aberto * a.juros / 100 * floor(extract(epoch FROM (d - a.venc)) / 86400) / 30
                                               ELSE 0 END, 2)
                    FROM (SELECT t."VALOR_TITULO" - coalesce((SELECT sum(r."VALOR") FROM korva_fin.recebimento_titulo r
                                                               WHERE r."SEQUENCIAL_TITULO_RECEBER" = s AND r."DATA" <= d), 0) AS aberto,
                                 t."DATA_VENCIMENTO" AS venc, t."PERCENTUAL_JUROS_MES" AS juros
                            FROM korva_fin.titulo_receber t
                           WHERE t."SEQUENCIAL_TITULO_RECEBER" = s AND d IS NOT NULL
                             AND coalesce(t."CODIGO_EMPRESA" = ANY ((SELECT x.empresas FROM korva_rt.sessao x
                                 WHERE x.pid = pg_backend_pid() AND x.token = current_setting('korva.sessao_token', true))::numeric[]),
                                      t."CODIGO_EMPRESA" IS NULL AND ((SELECT x.empresas FROM korva_rt.sessao x
                                 WHERE x.pid = pg_backend_pid() AND x.token = current_setting('korva.sessao_token', true))::numeric[]) IS NOT NULL)
                          OFFSET 0) a)
       END
$$;
CREATE FUNCTION korva_rt.korva_r_valor_atualizado(s numeric, d timestamp) RETURNS numeric
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS
$$ SELECT f FROM korva_rt.korva_i_valor_atualizado(s, d) f $$;

CREATE FUNCTION korva_rt.korva_i_valor_aberto(s numeric, d timestamp) RETURNS SETOF numeric
LANGUAGE sql STABLE AS
$$
SELECT CASE WHEN korva_rt.korva_faulty('korva_fin.pkg_titulo_pagar.valor_aberto')
            THEN korva_rt.korva_fail('korva_fin.pkg_titulo_pagar.valor_aberto')
            ELSE (SELECT round(t."VALOR_TITULO" - coalesce((SELECT sum(p."VALOR") FROM korva_fin.pagamento_titulo p
                                                             WHERE p."SEQUENCIAL_TITULO_PAGAR" = s AND p."DATA" <= d), 0), 2)
                    FROM korva_fin.titulo_pagar t
                   WHERE t."SEQUENCIAL_TITULO_PAGAR" = s AND d IS NOT NULL
                     AND coalesce(t."CODIGO_EMPRESA" = ANY ((SELECT x.empresas FROM korva_rt.sessao x
                                 WHERE x.pid = pg_backend_pid() AND x.token = current_setting('korva.sessao_token', true))::numeric[]),
                                      t."CODIGO_EMPRESA" IS NULL AND ((SELECT x.empresas FROM korva_rt.sessao x
                                 WHERE x.pid = pg_backend_pid() AND x.token = current_setting('korva.sessao_token', true))::numeric[]) IS NOT NULL))
       END
$$;
CREATE FUNCTION korva_rt.korva_r_valor_aberto(s numeric, d timestamp) RETURNS numeric
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS
$$ SELECT f FROM korva_rt.korva_i_valor_aberto(s, d) f $$;

-- Movements of the days before d's day; a missing saldo_inicial counts as 0.
CREATE FUNCTION korva_rt.korva_i_saldo_anterior(s numeric, d timestamp) RETURNS SETOF numeric
LANGUAGE sql STABLE AS
$$
SELECT CASE WHEN korva_rt.korva_faulty('korva_fin.saldo_anterior')
            THEN korva_rt.korva_fail('korva_fin.saldo_anterior')
            ELSE (SELECT coalesce(c."SALDO_INICIAL", 0)
                         + coalesce((SELECT sum(coalesce(m."VALOR_CREDITO", 0) - coalesce(m."VALOR_DEBITO", 0))
                                       FROM korva_fin.saldo_conta m
                                      WHERE m."SEQUENCIAL_CONTA_CORRENTE" = s AND m."DATA" < date_trunc('day', d)), 0)
                    FROM korva_fin.conta_corrente c
                   WHERE c."SEQUENCIAL_CONTA_CORRENTE" = s AND d IS NOT NULL
                     AND coalesce(c."CODIGO_EMPRESA" = ANY ((SELECT x.empresas FROM korva_rt.sessao x
                                 WHERE x.pid = pg_backend_pid() AND x.token = current_setting('korva.sessao_token', true))::numeric[]),
                                      c."CODIGO_EMPRESA" IS NULL AND ((SELECT x.empresas FROM korva_rt.sessao x
                                 WHERE x.pid = pg_backend_pid() AND x.token = current_setting('korva.sessao_token', true))::numeric[]) IS NOT NULL))
       END
$$;
CREATE FUNCTION korva_rt.korva_r_saldo_anterior(s numeric, d timestamp) RETURNS numeric
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS
$$ SELECT f FROM korva_rt.korva_i_saldo_anterior(s, d) f $$;

-- ------------------------------------------------------------ group reads
-- A statement that values a warehouse's stock rows calls the stock routine
-- once per row. Inside a consistent read (a read-only transaction at
-- repeatable read, as the module's runs are) every call sees the same state,
-- so after a few calls for one warehouse at one date the routine reads that
-- warehouse's movements in one go and answers the rest of the run from what
-- it read. Outside one, each call reads for itself, at its statement's
-- moment, as it always did.
--
-- What was read lives in the session's temporary tables below, made by the
-- definer when the session starts (a read-only transaction may not create
-- them): the login cannot read or write them, so no session sees what its
-- rights do not show, nor changes the answers of its own routines. They are
-- emptied at the first call of each consistent read; what a run reads is
-- undone with it anyway when it ends by rolling back.

CREATE FUNCTION korva_rt.korva_prepare_passes() RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS
$$
BEGIN
  -- A table of that name the login made before would be the login's: it is
  -- left alone, and the routines answer call by call (korva_pass_begin).
  CREATE TEMP TABLE IF NOT EXISTS korva_pass_group (
    routine text, grp numeric, d timestamp,
    calls integer NOT NULL,   -- calls that answered by themselves
    due integer NOT NULL,     -- ... before the group is read
    state "char" NOT NULL,    -- c: counting calls, r: read, h: hidden (a NULL for every call)
    PRIMARY KEY (routine, grp, d));
  CREATE TEMP TABLE IF NOT EXISTS korva_pass_stock (a numeric, d timestamp, m numeric, q numeric, PRIMARY KEY (a, d, m));
END
$$;

-- At the first call of a consistent read: whether this session has the
-- tables, made by the definer, and if so they start empty. The answer holds
-- until the transaction ends (korva.pass_run: 1 yes, 0 no).
CREATE FUNCTION korva_rt.korva_pass_begin() RETURNS boolean
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS
$$
DECLARE
  ok boolean;
BEGIN
  SELECT count(*) = 2 INTO ok FROM pg_class c
   WHERE c.oid IN (to_regclass('pg_temp.korva_pass_group'), to_regclass('pg_temp.korva_pass_stock'))
     AND c.relpersistence = 't' AND c.relowner = (SELECT r.oid FROM pg_roles r WHERE r.rolname = current_user);
  IF ok THEN
    DELETE FROM pg_temp.korva_pass_group;
    DELETE FROM pg_temp.korva_pass_stock;
  END IF;
  PERFORM set_config('korva.pass_run', CASE WHEN ok THEN '1' ELSE '0' END, true);
  RETURN ok;
END
$$;

-- The calls for one group that answer by themselves before it is read: the
-- group's rows (the server's estimate) over p_divisor, never fewer than 16.
-- korva.calls_before_read, set by tests, fixes the number instead. A stock
-- call reads the few movements of one material in one warehouse; the
-- warehouse's read pays once a statement asks for a good share of its
-- materials, as one over a warehouse's stock rows does: 1/144 of the
-- warehouse's movements (the embedded server's rule).
CREATE FUNCTION korva_rt.korva_pass_due(p_rows regclass, p_groups regclass, p_divisor integer) RETURNS integer
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS
$$
SELECT CASE WHEN current_setting('korva.calls_before_read', true) ~ '^[0-9]{1,9}$'
            THEN current_setting('korva.calls_before_read', true)::integer
            ELSE greatest(16, least(1000000000, floor(greatest(r.reltuples, 0) / greatest(g.reltuples, 1) / p_divisor)))::integer
       END
  FROM pg_class r, pg_class g WHERE r.oid = p_rows AND g.oid = p_groups
$$;

-- A call the group's read did not answer: whether it answers by itself (c,
-- counted), the group is read (r) or hidden (h), or is due to be read now
-- (d: the caller reads it and records that with korva_pass_read).
CREATE FUNCTION korva_rt.korva_pass_count(p_routine text, p_grp numeric, p_d timestamp, p_rows regclass, p_groups regclass, p_divisor integer)
RETURNS "char"
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS
$$
DECLARE
  n integer;
  due integer;
  st "char";
BEGIN
  SELECT g.calls, g.due, g.state INTO n, due, st FROM pg_temp.korva_pass_group g
   WHERE g.routine = p_routine AND g.grp = p_grp AND g.d = p_d;
  IF NOT FOUND THEN
    n := 0;
    due := korva_rt.korva_pass_due(p_rows, p_groups, p_divisor);
    st := 'c';
    INSERT INTO pg_temp.korva_pass_group VALUES (p_routine, p_grp, p_d, 0, due, st);
  END IF;
  IF st <> 'c' THEN
    RETURN st;
  ELSIF n >= due THEN
    RETURN 'd';
  END IF;
  UPDATE pg_temp.korva_pass_group g SET calls = n + 1 WHERE g.routine = p_routine AND g.grp = p_grp AND g.d = p_d;
  RETURN 'c';
END
$$;

-- Records a group read (r) or hidden (h); korva.passes_read counts the reads
-- of the transaction.
CREATE FUNCTION korva_rt.korva_pass_read(p_routine text, p_grp numeric, p_d timestamp, p_state "char") RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS
$$
BEGIN
  UPDATE pg_temp.korva_pass_group g SET state = p_state WHERE g.routine = p_routine AND g.grp = p_grp AND g.d = p_d;
  IF p_state = 'r' THEN
    PERFORM set_config('korva.passes_read', (coalesce(nullif(current_setting('korva.passes_read', true), ''), '0')::integer + 1)::text, true);
  END IF;
END
$$;

-- Average cost of material m for company c on date d: the cost of its latest
-- row up to d; NULL without one, or for a company the session may not see.
-- Called (not read in place), it answers call by call inside a run too,
-- with no group read like the stock's: a company's costs hold every
-- material of the company, and a statement asks for a share of them (a
-- balance sheet of every company for about a fifth of a company's cost rows
-- at scales 10 and 100, one warehouse's for about one in seventy). Read in
-- one go by company they paid for the first and made the second a third
-- slower than these calls; until a rule tells the two apart, the calls.
CREATE FUNCTION korva_rt.korva_i_custo_medio(m numeric, d timestamp, c numeric) RETURNS SETOF numeric
LANGUAGE sql STABLE AS
$$
SELECT CASE WHEN korva_rt.korva_faulty('korva_mat.custo_medio')
            THEN korva_rt.korva_fail('korva_mat.custo_medio')
            -- Of two rows on the latest day, the greater cost, as on the embedded
            -- server, whose order puts a row without a cost last (PostgreSQL's
            -- descending order puts it first unless told).
            ELSE (SELECT x."CUSTO_MEDIO" FROM korva_mat.custo_material x
                   WHERE x."CODIGO_MATERIAL" = m AND x."CODIGO_EMPRESA" = c AND x."DATA" <= d
                     AND c = ANY ((SELECT x.empresas FROM korva_rt.sessao x
                                 WHERE x.pid = pg_backend_pid() AND x.token = current_setting('korva.sessao_token', true))::numeric[])
                   ORDER BY x."DATA" DESC, x."CUSTO_MEDIO" DESC NULLS LAST LIMIT 1)
       END
$$;
CREATE FUNCTION korva_rt.korva_r_custo_medio(m numeric, d timestamp, c numeric) RETURNS numeric
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS
$$ SELECT f FROM korva_rt.korva_i_custo_medio(m, d, c) f $$;

-- Stock of material m in warehouse a on date d: the sum of its movements up
-- to d, 0 without any; NULL for a material or warehouse without its row, or a
-- warehouse the session may not see.
CREATE FUNCTION korva_rt.korva_i_estoque_atual(m numeric, a numeric, d timestamp) RETURNS SETOF numeric
LANGUAGE sql STABLE AS
$$
SELECT CASE WHEN korva_rt.korva_faulty('korva_mat.estoque_atual_almoxarifado')
            THEN korva_rt.korva_fail('korva_mat.estoque_atual_almoxarifado')
            WHEN m IS NULL OR a IS NULL OR d IS NULL
                 OR NOT EXISTS (SELECT 1 FROM korva_mat.material x WHERE x."CODIGO_MATERIAL" = m)
                 OR NOT EXISTS (SELECT 1 FROM korva_mat.almoxarifado x WHERE x."CODIGO_ALMOXARIFADO" = a
                                   AND coalesce(x."CODIGO_EMPRESA" = ANY ((SELECT x.empresas FROM korva_rt.sessao x
                                 WHERE x.pid = pg_backend_pid() AND x.token = current_setting('korva.sessao_token', true))::numeric[]),
                                      x."CODIGO_EMPRESA" IS NULL AND ((SELECT x.empresas FROM korva_rt.sessao x
                                 WHERE x.pid = pg_backend_pid() AND x.token = current_setting('korva.sessao_token', true))::numeric[]) IS NOT NULL)) THEN NULL
            ELSE coalesce((SELECT sum(x."QUANTIDADE") FROM korva_mat.movimento_estoque x
                            WHERE x."CODIGO_MATERIAL" = m AND x."CODIGO_ALMOXARIFADO" = a AND x."DATA" <= d), 0)
       END
$$;
CREATE FUNCTION korva_rt.korva_r_estoque_atual_call(m numeric, a numeric, d timestamp) RETURNS numeric
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS
$$ SELECT f FROM korva_rt.korva_i_estoque_atual(m, a, d) f $$;

-- The same from the warehouse's movements read at once. A material that has
-- movements there and no row of its own keeps a NULL.
CREATE FUNCTION korva_rt.korva_r_estoque_atual_pass(m numeric, a numeric, d timestamp) RETURNS numeric
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS
$$
DECLARE
  v numeric;
  st "char";
BEGIN
  IF current_setting('korva.pass_run', true) IS DISTINCT FROM '1' THEN
    IF NOT korva_rt.korva_pass_begin() THEN
      RETURN korva_rt.korva_r_estoque_atual_call(m, a, d);
    END IF;
  END IF;
  SELECT p.q INTO v FROM pg_temp.korva_pass_stock p WHERE p.a = $2 AND p.d = $3 AND p.m = $1;
  IF FOUND THEN
    RETURN v;
  END IF;
  st := korva_rt.korva_pass_count('estoque_atual', a, d, 'korva_mat.movimento_estoque', 'korva_mat.almoxarifado', 144);
  IF st = 'c' THEN
    RETURN korva_rt.korva_r_estoque_atual_call(m, a, d);
  ELSIF st = 'd' THEN
    IF EXISTS (SELECT 1 FROM korva_mat.almoxarifado x WHERE x."CODIGO_ALMOXARIFADO" = $2
                 AND coalesce(x."CODIGO_EMPRESA" = ANY ((SELECT x.empresas FROM korva_rt.sessao x
                                 WHERE x.pid = pg_backend_pid() AND x.token = current_setting('korva.sessao_token', true))::numeric[]),
                              x."CODIGO_EMPRESA" IS NULL AND ((SELECT x.empresas FROM korva_rt.sessao x
                                 WHERE x.pid = pg_backend_pid() AND x.token = current_setting('korva.sessao_token', true))::numeric[]) IS NOT NULL)) THEN
      -- Each material's row looked up once per group it has movements in
      -- (a scalar sub-select: a hashed one would read every material).
      INSERT INTO pg_temp.korva_pass_stock
      SELECT $2, $3, g.m, CASE WHEN (SELECT true FROM korva_mat.material y WHERE y."CODIGO_MATERIAL" = g.m) THEN g.q END
        FROM (SELECT x."CODIGO_MATERIAL" m, sum(x."QUANTIDADE") q FROM korva_mat.movimento_estoque x
               WHERE x."CODIGO_ALMOXARIFADO" = $2 AND x."DATA" <= $3 GROUP BY x."CODIGO_MATERIAL") g;
      st := 'r';
    ELSE
      st := 'h';
    END IF;
    PERFORM korva_rt.korva_pass_read('estoque_atual', a, d, st);
    IF st = 'r' THEN
      SELECT p.q INTO v FROM pg_temp.korva_pass_stock p WHERE p.a = $2 AND p.d = $3 AND p.m = $1;
      IF FOUND THEN
        RETURN v;
      END IF;
    END IF;
  END IF;
  IF st = 'h' THEN
    RETURN NULL;
  END IF;
  -- Read, without movements of m there.
  RETURN CASE WHEN (SELECT true FROM korva_mat.material y WHERE y."CODIGO_MATERIAL" = m) THEN 0 END;
END
$$;

SET check_function_bodies = off;
CREATE FUNCTION korva_rt.korva_r_estoque_atual_read(m numeric, a numeric, d timestamp) RETURNS numeric
LANGUAGE sql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS
$$
SELECT coalesce((SELECT p.q FROM pg_temp.korva_pass_stock p WHERE p.a = $2 AND p.d = $3 AND p.m = $1),
                korva_rt.korva_r_estoque_atual_pass(m, a, d))
$$;
RESET check_function_bodies;

CREATE FUNCTION korva_rt.korva_r_estoque_atual_almoxarifado(m numeric, a numeric, d timestamp) RETURNS numeric
LANGUAGE sql VOLATILE AS
$$
SELECT CASE WHEN korva_rt.korva_faulty('korva_mat.estoque_atual_almoxarifado')
            THEN korva_rt.korva_fail('korva_mat.estoque_atual_almoxarifado')
            WHEN m IS NULL OR a IS NULL OR d IS NULL THEN NULL
            WHEN current_setting('transaction_read_only') <> 'on' OR current_setting('transaction_isolation') = 'read committed'
            THEN korva_rt.korva_r_estoque_atual_call(m, a, d)
            WHEN current_setting('korva.pass_run', true) = '1' THEN korva_rt.korva_r_estoque_atual_read(m, a, d)
            WHEN current_setting('korva.pass_run', true) = '0' THEN korva_rt.korva_r_estoque_atual_call(m, a, d)
            ELSE korva_rt.korva_r_estoque_atual_pass(m, a, d)
       END
$$;

-- Pending posting inconsistencies wait in the session's own temporary table.
CREATE FUNCTION korva_rt.korva_r_grava_inconsistencia() RETURNS void
LANGUAGE plpgsql AS
$$
BEGIN
  PERFORM korva_rt.korva_check_fault('korva_fis.pkg_inconsistencia_contabil.grava_inconsistencia');
  INSERT INTO korva_fis.inconsistencia_contabilizacao
         ("CODIGO_EMPRESA", "DATA", "CHAVE", "ESPECIE", "DOCUMENTO", "DESCRICAO_ERRO")
  SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
    FROM pg_temp.korva_pending ORDER BY ordem;
  DELETE FROM pg_temp.korva_pending;
END
$$;

CREATE FUNCTION korva_rt.korva_r_zera_inconsistencia() RETURNS void
LANGUAGE plpgsql AS
$$
BEGIN
  PERFORM korva_rt.korva_check_fault('korva_fis.pkg_inconsistencia_contabil.zera_inconsistencia');
  DELETE FROM pg_temp.korva_pending;
END
$$;

CREATE FUNCTION korva_rt.korva_r_adiciona_inconsistencia(c numeric, d timestamp, k numeric, e text, doc text, descr text) RETURNS void
LANGUAGE plpgsql AS
$$
BEGIN
  PERFORM korva_rt.korva_check_fault('korva_fis.pkg_inconsistencia_contabil.adiciona_inconsistencia');
  INSERT INTO pg_temp.korva_pending (codigo_empresa, data, chave, especie, documento, descricao_erro)
  VALUES (c, d, k, nullif(e, ''), nullif(doc, ''), nullif(descr, ''));
END
$$;

CREATE FUNCTION korva_rt.korva_r_simula_erro_ctb(t text DEFAULT NULL) RETURNS void
LANGUAGE plpgsql AS
$$
BEGIN
  PERFORM korva_rt.korva_check_fault('korva_fis.pkg_inconsistencia_contabil.simula_erro_ctb');
  RAISE EXCEPTION USING MESSAGE = 'ORA-20999: CTB_ONLINE: ' || coalesce(nullif(t, ''), 'Erro na contabilização on-line.');
END
$$;

-- The readable message of the first known ORA- code of a text (the embedded
-- server's MensagemErro, the same table). Stable, not immutable: a fault on
-- the routine must be seen at each call.
CREATE FUNCTION korva_rt.korva_r_mensagem_erro(p text) RETURNS text
LANGUAGE plpgsql STABLE AS
$$
DECLARE
  m text[];
  code int;
BEGIN
  PERFORM korva_rt.korva_check_fault('korva.pkg_erro.mensagem_erro');
  IF p IS NULL THEN RETURN NULL; END IF;
  FOR m IN SELECT regexp_matches(p, 'ORA-([0-9]{5}):? ?([^\r\n]*)', 'g') LOOP
    code := m[1]::int;
    IF code BETWEEN 20000 AND 20999 THEN RETURN nullif(m[2], ''); END IF;
    CASE
      WHEN code = 1 THEN RETURN 'Já existe um registro com esta chave. Verifique os dados informados.';
      WHEN code = 2291 THEN RETURN 'Registro relacionado não encontrado: a chave informada não existe no cadastro de origem.';
      WHEN code IN (942, 4043) THEN RETURN 'Tabela ou objeto do banco de dados não encontrado.';
      WHEN code = 1031 THEN RETURN 'Usuário sem permissão para executar esta operação.';
      WHEN code = 1722 THEN RETURN 'Número inválido.';
      WHEN code = 1653 THEN RETURN 'Sem espaço para gravar no banco de dados: libere espaço em disco e tente de novo.';
      WHEN code = 29275 THEN RETURN 'O texto contém caracteres inválidos para o banco de dados.';
      WHEN code IN (1858, 1861, 1843) THEN RETURN 'Data inválida.';
      WHEN code IN (3113, 3114, 1012) THEN RETURN 'A conexão com o banco de dados foi perdida. Entre novamente no sistema.';
      ELSE NULL;
    END CASE;
  END LOOP;
  RETURN p;
END
$$;

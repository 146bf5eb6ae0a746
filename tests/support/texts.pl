#!/usr/bin/perl
# texts.pl FIELDS TABLE [OUT]: the one reader of the tests' tables
# (run_text.txt, bill_cases.txt). Writes every field of every row, in
# order, each ended by a zero byte, to OUT or standard output.
#
# texts.pl runs RUN_TEXT BILL_CASES [OUT]: the same of the bill table,
# each row's five fields followed by the two texts a run of it is held
# against, put together here from the program's texts and nowhere else:
# its bill (the three bill lines and the two empty lines after it) and
# everything standard output holds after it when that is no terminal (the
# banner, the three prompts run together, as nothing typed is echoed
# there, then the bill).
#
# A row is a line of FIELDS fields between bars; a bar at its end is
# allowed, so that blanks before it show. Empty lines and lines starting
# with # are skipped. In a field, \n is a line feed, \r a carriage return,
# \t a tab, \\ a backslash and \xHH the byte of two hexadecimal digits,
# and {COUNT*C} is COUNT times C, where C is one character or one of those
# escapes. Any other backslash is an error,
# and so is a row with another number of fields: the table is then not
# read at all.
use strict;
use warnings;

my %escapes = (n => "\n", r => "\r", t => "\t", '\\' => '\\');

sub character {
  my ($written, $where) = @_;
  return $written if length($written) == 1;
  my $escape = substr($written, 1);
  return chr(hex($1)) if $escape =~ /^x([0-9A-Fa-f]{2})$/;
  die "$where: unknown escape \\$escape\n" unless exists $escapes{$escape};
  return $escapes{$escape};
}

sub unescaped {
  my ($field, $where) = @_;
  my $text = '';
  while ($field ne '') {
    if ($field =~ s/^\{(\d+)\*(\\x[0-9A-Fa-f]{2}|\\.|[^\\])\}//) {
      $text .= character($2, $where) x $1;
    } elsif ($field =~ s/^(\\x[0-9A-Fa-f]{2}|\\.?)//) {
      die "$where: a backslash at the end of a field\n" if length($1) == 1;
      $text .= character($1, $where);
    } else {
      $field =~ s/^([^\\{]+|\{)//;
      $text .= $1;
    }
  }
  return $text;
}

# The fields of every row of TABLE, rows of COUNT fields, in order.
sub fields_of {
  my ($count, $table) = @_;
  open(my $in, '<', $table) or die "cannot read $table: $!\n";
  my @all;
  while (my $line = <$in>) {
    chomp $line;
    next if $line eq '' || $line =~ /^#/;
    my $where = "$table:$.";
    my @fields = split /\|/, $line, -1;
    pop @fields if @fields == $count + 1 && $fields[-1] eq '';
    die "$where: " . scalar(@fields) . " fields, not $count\n" unless @fields == $count;
    push @all, map { unescaped($_, $where) } @fields;
  }
  die "$table: no rows\n" unless @all;
  return @all;
}

# Each bill row's fields, then its bill and the output of its run.
sub runs {
  my ($run_text, $bill_cases) = @_;
  my %text = fields_of(2, $run_text);
  for my $name (qw(banner computer_prompt user_prompt hours_prompt first_hour_label
                   further_hours_label total_label after_the_bill)) {
    die "$run_text: no text named $name\n" unless exists $text{$name};
  }
  my @cases = fields_of(5, $bill_cases);
  my $questions = join('', @text{qw(banner computer_prompt user_prompt hours_prompt)});
  my @all;
  while (my @row = splice(@cases, 0, 5)) {
    my ($first, $further, $total) = @row[2 .. 4];
    my $bill = "$text{first_hour_label}$first\n$text{further_hours_label}$further\n"
      . "$text{total_label}$total\n$text{after_the_bill}";
    push @all, @row, $bill, $questions . $bill;
  }
  return @all;
}

my @fields;
my $out;
if (@ARGV >= 3 && @ARGV <= 4 && $ARGV[0] eq 'runs') {
  @fields = runs($ARGV[1], $ARGV[2]);
  $out = $ARGV[3];
} elsif (@ARGV == 2 || @ARGV == 3) {
  @fields = fields_of($ARGV[0], $ARGV[1]);
  $out = $ARGV[2];
} else {
  die "usage: texts.pl FIELDS TABLE [OUT] | texts.pl runs RUN_TEXT BILL_CASES [OUT]\n";
}
my $written = join('', map { "$_\0" } @fields);
if (defined $out) {
  open(my $file, '>', $out) or die "cannot write $out: $!\n";
  print $file $written;
  close($file) or die "cannot write $out: $!\n";
} else {
  print $written;
}
